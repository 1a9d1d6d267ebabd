#!/usr/bin/env bash
# The test loop's own test: runs each case of loop_faults through CTest in its
# own test tree, as the suite runs its cases, and checks CTest's verdict, the
# reason the loop gives (tools/gtestrun), how many times the case ran, and the
# line a case run again leaves for the summary.
#   loop_selftest.sh CTEST TREE
set -u
ctest=$1 tree=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The cases leave a file there on their first run.
mkdir "$work/runs"
export QUINDLE_LOOP_RUNS="Z:${work//\//\\}\\runs"

# case, the last line it must print (none for a pass), how many times it
# runs, and how many of those runs make Wine die of SIGSEGV.
second="on its second run (on the first, Wine itself died of SIGSEGV)"
cases=(
  "Passes||1|0"
  "FailsAnAssertion|the report shows 1 failed|1|0"
  "FaultsInTheMainThread|exit status 5 and no report: the program crashed or was ended|1|0"
  "FaultsInASecondThread|exit status 5 and no report: the program crashed or was ended|1|0"
  "ExitsZeroWithoutItsReport|exit status 0 but no report: the program ended before its report|1|0"
  "Hangs|no report after 10 s: the program hangs (ended by the loop)|1|0"
  "PassesThenFaultsAtExit|the report shows a pass, but the program ended with exit status 5 after it|1|0"
  "PassesThenRaisesStatus139AtExit|the report shows a pass, but the program ended with exit status 139 after it|1|0"
  "PassesThenWineDiesOnce||2|1"
  "PassesThenWineDiesEveryTime|the report shows a pass, but Wine itself died of SIGSEGV (status 139) after it, $second|2|2"
  "PassesThenWineDiesThenExitsZeroWithoutItsReport|exit status 0 but no report: the program ended before its report, $second|2|1"
)
# One case through CTest, afresh: its log, and its own file for the lines
# the loop leaves for the summary. -V shows every case's output, a passing
# one's too, each line after the test's number.
run_case() {
  local name=$1
  rm -f "$work/runs/$name.ran"
  : >"$work/$name.reruns"
  QUINDLE_RERUNS=$work/$name.reruns "$ctest" --test-dir "$tree" -R "^LoopFaults\\.$name\$" -V 2>&1 |
    sed -E 's/^[0-9]+: //' >"$work/$name.log"
}
deaths_in() { grep -c "^winerun: Wine itself died of SIGSEGV " "$work/$1.log"; }

for row in "${cases[@]}"; do run_case "${row%%|*}" & done
wait
# Wine dies now and then on its own (the reason for the loop's second run);
# a case in which it died once more than planned runs once more here too,
# and that run's verdict stands.
for row in "${cases[@]}"; do
  IFS='|' read -r name reason runs deaths <<<"$row"
  if [ "$(deaths_in "$name")" -gt "$deaths" ]; then
    echo "note  LoopFaults.$name: Wine itself died where the case does not make it die; running it once more"
    run_case "$name" &
  fi
done
wait

wrong=0
for row in "${cases[@]}"; do
  IFS='|' read -r name reason runs deaths <<<"$row"
  log=$work/$name.log
  ran=$(grep -c "^\\[ RUN      \\] LoopFaults\\.$name\$" "$log")
  rerun=$(grep -c "^gtestrun: running LoopFaults\\.$name once more: Wine itself died of SIGSEGV\$" "$log")
  problem=
  if [ -z "$reason" ]; then
    grep -q "^100% tests passed, 0 tests failed out of 1\$" "$log" || problem="not reported passed"
    recorded="LoopFaults.$name (passed)"
  else
    recorded="LoopFaults.$name (failed)"
    if ! grep -q "^0% tests passed, 1 tests failed out of 1\$" "$log" ||
       ! grep -q "LoopFaults\\.$name .*\\*\\*\\*Failed" "$log"; then
      problem="not reported failed"
    elif ! grep -qxF "gtestrun: FAILED LoopFaults.$name: $reason" "$log"; then
      problem="failed without the reason \"$reason\""
    elif grep -q "^Backtrace:" "$log"; then
      problem="a debugger wrote its report"
    fi
  fi
  # Only a case run again leaves a line for the summary.
  [ "$runs" -eq 2 ] || recorded=
  if [ -z "$problem" ] && [ "$ran" -ne "$runs" ]; then
    problem="ran $ran times, not $runs"
  elif [ -z "$problem" ] && [ "$(deaths_in "$name")" -ne "$deaths" ]; then
    problem="Wine died $(deaths_in "$name") times, not $deaths"
  elif [ -z "$problem" ] && [ "$rerun" -ne $((runs - 1)) ]; then
    problem="said $rerun times that it runs once more"
  elif [ -z "$problem" ] && [ "$(cat "$work/$name.reruns")" != "$recorded" ]; then
    problem="left \"$(cat "$work/$name.reruns")\" for the summary, not \"$recorded\""
  fi
  if [ -n "$problem" ]; then
    wrong=$((wrong + 1))
    echo "WRONG LoopFaults.$name: $problem; CTest said:"
    sed 's/^/    /' "$log"
  else
    echo "ok    LoopFaults.$name: ${reason:-passed}, $runs run(s)"
  fi
done
echo "Loop self-test: $((${#cases[@]} - wrong)) of ${#cases[@]} verdicts as expected"
[ "$wrong" -eq 0 ]
