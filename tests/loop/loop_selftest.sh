#!/usr/bin/env bash
# The test loop's own test: runs each case of loop_faults through CTest in its
# own test tree, as the suite runs its cases, and checks CTest's verdict and
# the reason the loop gives (tools/gtestrun).
#   loop_selftest.sh CTEST TREE
set -u
ctest=$1 tree=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case, then the last line it must print; none for the one that passes.
cases=(
  "Passes|"
  "FailsAnAssertion|the report shows 1 failed"
  "FaultsInTheMainThread|exit status 5 and no report: the program crashed or was ended"
  "FaultsInASecondThread|exit status 5 and no report: the program crashed or was ended"
  "ExitsZeroWithoutItsReport|exit status 0 but no report: the program ended before its report"
  "Hangs|no report after 10 s: the program hangs (ended by the loop)"
  "PassesThenFaultsAtExit|the report shows a pass, but the program ended with exit status 5 after it"
)
for row in "${cases[@]}"; do
  name=${row%%|*}
  "$ctest" --test-dir "$tree" -R "^LoopFaults\\.$name\$" --output-on-failure >"$work/$name.log" 2>&1 &
done
wait

wrong=0
for row in "${cases[@]}"; do
  name=${row%%|*} reason=${row#*|}
  log=$work/$name.log
  problem=
  if [ -z "$reason" ]; then
    grep -q "^100% tests passed, 0 tests failed out of 1\$" "$log" || problem="not reported passed"
  else
    if ! grep -q "^0% tests passed, 1 tests failed out of 1\$" "$log" ||
       ! grep -q "LoopFaults\\.$name .*\\*\\*\\*Failed" "$log"; then
      problem="not reported failed"
    elif ! grep -qxF "gtestrun: FAILED LoopFaults.$name: $reason" "$log"; then
      problem="failed without the reason \"$reason\""
    elif grep -q "^Backtrace:" "$log"; then
      problem="a debugger wrote its report"
    fi
  fi
  if [ -n "$problem" ]; then
    wrong=$((wrong + 1))
    echo "WRONG LoopFaults.$name: $problem; CTest said:"
    sed 's/^/    /' "$log"
  else
    echo "ok    LoopFaults.$name: ${reason:-passed}"
  fi
done
echo "Loop self-test: $((${#cases[@]} - wrong)) of ${#cases[@]} verdicts as expected"
[ "$wrong" -eq 0 ]
