#!/usr/bin/env bash
# The checker judges a translation on screens of 96, 120, 144 and 192 dots per
# inch, building its dialog on the screen it runs on with the fonts and sizes
# of each. What it says of a screen must be what the dialog built on such a
# screen measures: run on each of the four (Wine takes a program's DPI from
# LogPixels as the program starts: a new process, no new prefix or server),
# its lines for the screen it runs on are the dialog's own measures, and those
# of the run on 96 DPI must be the same. On 96 DPI it measures all four. The
# prefix is this test's own, so that no other program meets a screen it does
# not expect.
#   checker_dpi.sh PROGRAM_DIR WORK_DIR MODULE...   (the modules named from PROGRAM_DIR)
set -u
bin=$1
work=$2
shift 2
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../../host/wine.sh"
mkdir -p "$work"
wine_env "$work/wineprefix"
wine_prefix_prepare null >/dev/null
wine_session_begin "$bin/session_holder.exe"
trap wine_session_end EXIT

screens=(96 120 144 192)
for dpi in "${screens[@]}"; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  check "the screen a program started now sees" "$dpi" "$(wine "$bin/screen_dpi.exe" | tr -d '\r')"
  (cd "$bin" && wine "$bin/lngcheck.exe" "$@" </dev/null | tr -d '\r') >"$work/on-$dpi.txt"
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1

# Not an empty comparison: every module has its verdict, and every screen its findings.
check "verdicts" "$#" "$(grep -c ': passed\|: failed\|: refused' "$work/on-96.txt")"
check "screens not measured on 96 DPI" 0 "$(grep -c 'not measured' "$work/on-96.txt")"
for dpi in "${screens[@]}"; do
  check "findings at $dpi DPI" yes "$(grep -q " at $dpi DPI: " "$work/on-96.txt" && echo yes)"
done
for dpi in "${screens[@]:1}"; do
  check "the findings at $dpi DPI on that screen as on 96 (on-96.txt, on-$dpi.txt)" "" \
    "$(diff -u <(grep " at $dpi DPI: " "$work/on-96.txt") <(grep " at $dpi DPI: " "$work/on-$dpi.txt"))"
done
finish
