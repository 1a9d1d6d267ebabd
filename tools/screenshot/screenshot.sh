#!/usr/bin/env bash
# Renders the open preferences dialog under Xvfb with Wine's X11 display
# driver and saves it as docs/preferences.png.
#   tools/screenshot/screenshot.sh [output.png]
# Needs a build (./build.sh build) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/docs/preferences.png}
bin=$root/build/cross/bin
display=${SCREENSHOT_DISPLAY:-:52}

for tool in Xvfb xdotool import convert wine; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
[ -f "$bin/quindle_show_prefs.exe" ] || { echo "screenshot: build first (./build.sh build)" >&2; exit 1; }

# A prefix of its own: the test prefix uses the null driver, which draws nothing.
export WINEPREFIX=$root/build/wineprefix-x11
export WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export DISPLAY=$display

Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

if [ ! -f "$WINEPREFIX/.quindle-x11-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # No window manager runs: Wine draws the caption and frame itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.quindle-x11-ready"
fi

wine "$bin/quindle_show_prefs.exe" 30 >/dev/null 2>&1 &
show_pid=$!
window=
for _ in $(seq 150); do
  window=$(xdotool search --name '^Winamp Quindle: Preferences$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "screenshot: the dialog did not open" >&2; kill "$show_pid"; exit 1; }
sleep 1.5  # let it paint

eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -display "$display" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
kill "$show_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true
echo "Saved $out (${WIDTH}x${HEIGHT})"
