#!/usr/bin/env bash
# A real key press, end to end: Xvfb, Wine's X11 driver in a prefix of its
# own, xdotool pressing Ctrl+Alt+Q at the probe's focused player window.
#   hotkey_x11.sh PROBE_EXE WORK_DIR      exit 77: skipped
set -u
probe=$1
work=$2
for tool in Xvfb xdotool wine; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
mkdir -p "$work"
source "$(dirname "$0")/../../host/wine.sh"
wine_env "$work/wineprefix-x11"

# A display of its own: the server picks a free number and writes it to fd 3,
# so that runs in several work trees at once do not meet on one screen.
rm -f "$work/display"
# -noreset: by default the server starts afresh whenever its last client
# leaves, and a client that comes in just then finds no display.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display" 2>/dev/null)
export DISPLAY=$display
cleanup() { wine_session_end; kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 200); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb did not start on $display (see $work/xvfb.log)"; exit 77
fi
wine_prefix_prepare x11 >/dev/null
wine_session_begin "$(dirname "$probe")/session_holder.exe"

ready=$work/probe-ready
rm -f "$ready"
wine "$probe" "$(winepath -w "$ready")" &
probe_pid=$!
for _ in $(seq 300); do [ -f "$ready" ] && break; sleep 0.1; done
[ -f "$ready" ] || { echo "the probe did not get ready"; kill "$probe_pid"; exit 1; }
sleep 0.3
# No window manager runs: give the player's window the X input focus.
window=$(xdotool search --name "Substitute player" | head -1)
[ -n "$window" ] && { xdotool mousemove --window "$window" 20 20; xdotool windowfocus "$window"; }
xdotool key --delay 50 ctrl+alt+q
wait "$probe_pid"
