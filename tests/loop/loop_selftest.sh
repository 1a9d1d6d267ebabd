#!/usr/bin/env bash
# The test loop's own test: runs each case of loop_faults through CTest in its
# own test tree, as the suite runs its cases, and checks CTest's verdict, the
# reason the loop gives (tools/gtestrun), how many times the case ran, and the
# line each case run again leaves for the summary.
#   loop_selftest.sh CTEST TREE
set -u
ctest=$1 tree=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The cases leave a file there on their first run; the loop's lines for the
# summary go to this test's own file, not to the suite's.
mkdir "$work/runs"
export QUINDLE_LOOP_RUNS="Z:${work//\//\\}\\runs" QUINDLE_RERUNS=$work/reruns
: >"$QUINDLE_RERUNS"

# case, the last line it must print (none for a pass), how many times it runs.
second="on its second run (on the first, Wine itself died of SIGSEGV)"
cases=(
  "Passes||1"
  "FailsAnAssertion|the report shows 1 failed|1"
  "FaultsInTheMainThread|exit status 5 and no report: the program crashed or was ended|1"
  "FaultsInASecondThread|exit status 5 and no report: the program crashed or was ended|1"
  "ExitsZeroWithoutItsReport|exit status 0 but no report: the program ended before its report|1"
  "Hangs|no report after 10 s: the program hangs (ended by the loop)|1"
  "PassesThenFaultsAtExit|the report shows a pass, but the program ended with exit status 5 after it|1"
  "PassesThenRaisesStatus139AtExit|the report shows a pass, but the program ended with exit status 139 after it|1"
  "PassesThenWineDiesOnce||2"
  "PassesThenWineDiesEveryTime|the report shows a pass, but Wine itself died of SIGSEGV (status 139) after it, $second|2"
  "PassesThenWineDiesThenExitsZeroWithoutItsReport|exit status 0 but no report: the program ended before its report, $second|2"
)
for row in "${cases[@]}"; do
  name=${row%%|*}
  # -V shows every case's output, a passing one's too, each line after the
  # test's number.
  "$ctest" --test-dir "$tree" -R "^LoopFaults\\.$name\$" -V 2>&1 | sed -E 's/^[0-9]+: //' >"$work/$name.log" &
done
wait

wrong=0
for row in "${cases[@]}"; do
  IFS='|' read -r name reason runs <<<"$row"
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
  if [ -z "$problem" ] && [ "$ran" -ne "$runs" ]; then
    problem="ran $ran times, not $runs"
  elif [ -z "$problem" ] && [ "$rerun" -ne $((runs - 1)) ]; then
    problem="said $rerun times that it runs once more"
  elif [ -z "$problem" ] && [ "$runs" -eq 2 ] && ! grep -qxF "$recorded" "$QUINDLE_RERUNS"; then
    problem="left no \"$recorded\" for the summary"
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
# Only the cases run again leave a line for the summary.
twice=$(printf '%s\n' "${cases[@]}" | grep -c '|2$')
if [ "$(wc -l <"$QUINDLE_RERUNS")" -ne "$twice" ]; then
  wrong=$((wrong + 1))
  echo "WRONG the lines for the summary are not the $twice of the cases run again:"
  sed 's/^/    /' "$QUINDLE_RERUNS"
fi
[ "$wrong" -eq 0 ]
