#!/usr/bin/env bash
# tools/winerun and tools/gtestrun with a stand-in for wine first on the path.
# Only the wait status shows that Wine itself died of a signal, not the status
# number: a Windows exit status of 139 is the program's. By itself, winerun
# runs a program once more only when Wine died of a fault signal (SIGSEGV,
# SIGBUS, SIGABRT...) before the program printed anything; with --died-of
# FILE it runs it once and leaves the death in FILE for its caller. A signal
# sent from outside (SIGKILL) is never a reason to run again, and gtestrun
# names it in its verdict.
#   winerun_retry.sh TOOLS WORK_DIR
set -u
tools=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
# Each run takes the next word of STAND_IN_PLAN and counts itself; "report"
# first writes a passing report where --gtest_output asks for one.
cat >"$work/bin/wine" <<'STAND_IN'
#!/usr/bin/env bash
echo run >>"$STAND_IN_RUNS"
plan=($STAND_IN_PLAN)
step=${plan[$(($(wc -l <"$STAND_IN_RUNS") - 1))]:-pass}
if [ "${step#report-}" != "$step" ]; then
  step=${step#report-}
  for arg; do
    case "$arg" in
      --gtest_output=xml:Z:*) report=${arg#--gtest_output=xml:Z:} ;;
    esac
  done
  printf '%s\n' '<testsuites tests="1" failures="0" errors="0">' \
    '  <testcase name="Case" status="run" classname="Suite" />' '</testsuites>' >"${report//\\//}"
fi
case $step in
  silent) kill -SEGV $$ ;;
  silent-bus) kill -BUS $$ ;;
  silent-abort) kill -ABRT $$ ;;
  silent-kill) kill -KILL $$ ;;
  silent-139) exit 139 ;;
  stdout) echo "[==========] Running 1 test"; kill -SEGV $$ ;;
  stderr) echo "wine: Unhandled page fault" >&2; kill -SEGV $$ ;;
  fault) exit 5 ;;
  pass) echo "passed"; exit 0 ;;
esac
STAND_IN
chmod +x "$work/bin/wine"

# What runs (winerun alone, winerun --died-of, gtestrun), the plan, the
# status and the number of runs it must give, then what winerun leaves in the
# --died-of file or gtestrun's last line.
rows=(
  "alone|silent pass|0|2|"
  "alone|silent silent|139|2|"
  "alone|silent-bus pass|0|2|"
  "alone|silent-abort pass|0|2|"
  "alone|silent-kill pass|137|1|"
  "alone|silent-139 pass|139|1|"
  "alone|stdout pass|139|1|"
  "alone|stderr pass|139|1|"
  "alone|fault pass|5|1|"
  "alone|pass|0|1|"
  "died-of|silent pass|139|1|SEGV wine"
  "died-of|stdout pass|139|1|SEGV wine"
  "died-of|silent-abort pass|134|1|ABRT wine"
  "died-of|silent-kill pass|137|1|KILL ended"
  "died-of|silent-139 pass|139|1|"
  "died-of|pass|0|1|"
  "gtestrun|silent-kill pass|137|1|gtestrun: FAILED Suite.Case: no report: Wine was ended by SIGKILL (status 137)"
  "gtestrun|report-silent-kill pass|137|1|gtestrun: FAILED Suite.Case: the report shows a pass, but Wine was ended by SIGKILL (status 137) after it"
)
wrong=0
for row in "${rows[@]}"; do
  IFS='|' read -r how plan want_status want_runs want_end <<<"$row"
  runs=$work/runs
  rm -f "$runs"
  : >"$work/died"
  : >"$work/reruns"
  case "$how" in
    alone) command=("$tools/winerun" prog.exe) ;;
    died-of) command=("$tools/winerun" --died-of "$work/died" prog.exe) ;;
    gtestrun) command=("$tools/gtestrun" prog.exe --gtest_filter=Suite.Case) ;;
  esac
  PATH=$work/bin:$PATH STAND_IN_RUNS=$runs STAND_IN_PLAN=$plan QUINDLE_RERUNS=$work/reruns \
    "${command[@]}" </dev/null >"$work/out" 2>&1
  status=$?
  got_runs=$(wc -l <"$runs")
  case "$how" in
    died-of) got_end=$(cat "$work/died") ;;
    gtestrun) got_end=$(tail -n 1 "$work/out") ;;
    *) got_end= ;;
  esac
  # A second run leaves its line for the summary.
  want_reruns=
  [ "$want_runs" -eq 2 ] && want_reruns="prog.exe, before it printed anything (status $want_status)"
  if [ "$status" = "$want_status" ] && [ "$got_runs" = "$want_runs" ] && [ "$got_end" = "$want_end" ] &&
     [ "$(cat "$work/reruns")" = "$want_reruns" ]; then
    echo "ok    $how, $plan: status $status after $got_runs run(s)${want_end:+, \"$want_end\"}"
  else
    wrong=$((wrong + 1))
    echo "WRONG $how, $plan: status $status after $got_runs run(s), \"$got_end\";" \
         "expected $want_status after $want_runs, \"$want_end\"; for the summary: \"$(cat "$work/reruns")\""
    sed 's/^/    /' "$work/out"
  fi
done
echo "Wine's deaths: $((${#rows[@]} - wrong)) of ${#rows[@]} as expected"
[ "$wrong" -eq 0 ]
