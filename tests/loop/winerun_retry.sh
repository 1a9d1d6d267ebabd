#!/usr/bin/env bash
# tools/winerun with a stand-in for wine first on the path: a run that dies
# of SIGSEGV before printing anything is Wine's loader and gets one more run;
# one that printed anything was the program's, and its status stands.
#   winerun_retry.sh WINERUN WORK_DIR
set -u
winerun=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
# Each run takes the next word of STAND_IN_PLAN and counts itself.
cat >"$work/bin/wine" <<'STAND_IN'
#!/usr/bin/env bash
echo run >>"$STAND_IN_RUNS"
plan=($STAND_IN_PLAN)
case ${plan[$(($(wc -l <"$STAND_IN_RUNS") - 1))]:-pass} in
  silent) kill -SEGV $$ ;;
  stdout) echo "[==========] Running 1 test"; kill -SEGV $$ ;;
  stderr) echo "wine: Unhandled page fault" >&2; kill -SEGV $$ ;;
  fault) exit 5 ;;
  pass) echo "passed"; exit 0 ;;
esac
STAND_IN
chmod +x "$work/bin/wine"

# plan, then the status and the number of runs winerun must give
rows=(
  "silent pass|0|2"
  "silent silent|139|2"
  "stdout pass|139|1"
  "stderr pass|139|1"
  "fault pass|5|1"
  "pass|0|1"
)
wrong=0
for row in "${rows[@]}"; do
  IFS='|' read -r plan want_status want_runs <<<"$row"
  runs=$work/runs
  rm -f "$runs"
  PATH=$work/bin:$PATH STAND_IN_RUNS=$runs STAND_IN_PLAN=$plan "$winerun" prog.exe </dev/null >"$work/out" 2>&1
  status=$?
  got_runs=$(wc -l <"$runs")
  if [ "$status" = "$want_status" ] && [ "$got_runs" = "$want_runs" ]; then
    echo "ok    $plan: status $status after $got_runs run(s)"
  else
    wrong=$((wrong + 1))
    echo "WRONG $plan: status $status after $got_runs run(s), expected $want_status after $want_runs"
    sed 's/^/    /' "$work/out"
  fi
done
echo "winerun: $((${#rows[@]} - wrong)) of ${#rows[@]} as expected"
[ "$wrong" -eq 0 ]
