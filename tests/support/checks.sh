# The checks of a test written in shell, sourced: `check NAME EXPECTED ACTUAL`
# counts a pass or prints the failure, and `finish` prints the closing
# "N passed, M failed" that the test's pass pattern looks for and exits,
# with status 0 only when nothing failed.
passed=0 failed=0
check() { # name expected actual
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
  fi
}
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; exit; }
