#!/usr/bin/env bash
# Renders the open preferences dialog under Xvfb with Wine's X11 display
# driver and saves it as docs/preferences.png, or with the translation
# lang/CODE.rc as docs/preferences-CODE.png.
#   tools/screenshot/screenshot.sh [--lang CODE] [output.png]
# Needs a build (./build.sh build) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/cross/bin
code=
if [ "${1:-}" = --lang ]; then
  code=${2:?"screenshot: --lang needs a language code (lang/CODE.rc)"}
  shift 2
fi
show_args=(30)
if [ -n "$code" ]; then
  module=$root/build/cross/lang/$code/gen_quindle.lng
  [ -f "$module" ] || { echo "screenshot: no translation $code (lang/$code.rc, built by ./build.sh build)" >&2; exit 1; }
  # The player reports the module's folder as its language directory.
  dir=${module%/*}
  show_args+=(--lang "Z:${dir//\//\\}")
  out=${1:-$root/docs/preferences-$code.png}
else
  out=${1:-$root/docs/preferences.png}
fi

for tool in Xvfb xdotool import convert wine; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
[ -f "$bin/quindle_show_prefs.exe" ] || { echo "screenshot: build first (./build.sh build)" >&2; exit 1; }

# A prefix of its own: the test prefix uses the null driver, which draws nothing.
source "$root/tests/host/wine.sh"
wine_env "$root/build/wineprefix-x11"

# A display of its own, on a free number.
work=$root/build/screenshot
mkdir -p "$work"
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() { wine_session_end; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 200); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

wine_prefix_prepare x11
wine_session_begin "$bin/session_holder.exe"

wine "$bin/quindle_show_prefs.exe" "${show_args[@]}" >/dev/null 2>&1 &
show_pid=$!
window=
for _ in $(seq 150); do
  # The only window the program shows; a translation has a caption of its own.
  window=$(xdotool search --onlyvisible --classname '^quindle_show_prefs\.exe$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "screenshot: the dialog did not open" >&2; kill "$show_pid"; exit 1; }
sleep 1.5  # let it paint

eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
kill "$show_pid" 2>/dev/null || true
echo "Saved $out (${WIDTH}x${HEIGHT})"
