#!/usr/bin/env bash
# Renders the open preferences dialog and the installer's folder page under
# Xvfb with Wine's X11 display driver, and saves them as preferences.png and
# installer.png in docs/ (or DIR); with --lang CODE, the dialog with the
# translation lang/CODE.po (or lang/CODE.rc) as preferences-CODE.png; with
# --lang FOLDER/gen_quindle.lng, with that module (a test's fixture, say), as
# preferences-FOLDER.png. With --dpi N the screen has N dots per inch (96
# without), and is as much larger than 800 x 600 as the pictures need; the
# names then end in -Ndpi.
#   tools/screenshot/screenshot.sh [--lang CODE|FILE.lng] [--dpi N] [DIR]
# Needs a build (./build.sh build) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/cross/bin
code=
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --lang)
      code=${2:?"screenshot: --lang needs a language code (lang/CODE.po or lang/CODE.rc) or a module FILE.lng"}
      shift 2 ;;
    --dpi)
      dpi=${2:-}
      [[ "$dpi" =~ ^[1-9][0-9]*$ ]] && [ "$dpi" -ge 96 ] && [ "$dpi" -le 480 ] ||
        { echo "screenshot: --dpi needs the screen's dots per inch, 96 to 480 (120 is 125 %, 192 is 200 %)" >&2; exit 1; }
      shift 2 ;;
    *) break ;;
  esac
done
out=${1:-$root/docs}
suffix=
[ "$dpi" = 96 ] || suffix=-${dpi}dpi
show_args=(30)
if [ -n "$code" ]; then
  module=$root/build/cross/lang/$code/gen_quindle.lng
  if [[ $code == *.lng ]]; then
    module=$(realpath -e -- "$code") || { echo "screenshot: no module $code" >&2; exit 1; }
    code=$(basename "$(dirname "$module")")
  fi
  [ -f "$module" ] ||
    { echo "screenshot: no translation $code (lang/$code.po or lang/$code.rc, built by ./build.sh build)" >&2; exit 1; }
  # The player reports the module's folder as its language directory.
  dir=${module%/*}
  show_args+=(--lang "Z:${dir//\//\\}")
fi
installer=$(ls "$root"/build/cross/release/out/gen_quindle-*-setup.exe 2>/dev/null | head -n1 || true)

for tool in Xvfb xdotool import convert wine; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
# A translation's picture needs no installer.
[ -f "$bin/quindle_show_prefs.exe" ] && { [ -n "$installer" ] || [ -n "$code" ]; } ||
  { echo "screenshot: build first (./build.sh build)" >&2; exit 1; }

# A prefix of its own: the test prefix uses the null driver, which draws nothing.
source "$root/host/wine.sh"
wine_env "$root/build/wineprefix-x11"
# The pictures speak English whatever the machine's language.
export LC_ALL=C

# A display of its own, on a free number.
work=$root/build/screenshot
mkdir -p "$work"
rm -f "$work/display"
# -noreset: by default the server starts afresh whenever its last client
# leaves, and a client that comes in just then finds no display.
# 800 x 600 at 96 DPI, and larger by as much as the screen's DPI: the dialog
# grows with its fonts (607 x 703 at 192 DPI).
Xvfb -displayfd 3 -screen 0 "$((800 * dpi / 96))x$((600 * dpi / 96))x24" -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wine_session_end
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 200); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

wine_prefix_prepare x11
# Every program started from now on takes this DPI (Wine reads it as a program starts).
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
wine_session_begin "$bin/session_holder.exe"

# The first window shown that matches xdotool's search arguments, waited for.
window_of() {
  local window=
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "screenshot: no window ($*) opened" >&2; exit 1; }
  echo "$window"
}

# Saves the window's picture once it has painted.
capture() { # window file
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$1")"
  mkdir -p "$(dirname "$2")"
  import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "Saved $2 (${WIDTH}x${HEIGHT})"
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

wine "$bin/quindle_show_prefs.exe" "${show_args[@]}" >/dev/null 2>&1 &
program_pid=$!
# The only window the program shows; a translation has a caption of its own.
capture "$(window_of --classname '^quindle_show_prefs\.exe$')" "$out/preferences${code:+-$code}$suffix.png"
stop_program
[ -z "$code" ] || exit 0

# The installer opens on the license; Enter goes on to the folder page. It is
# stopped there, before it writes anything.
wine "$installer" >/dev/null 2>&1 &
program_pid=$!
window=$(window_of --name '^Winamp Quindle Module Setup ?$')
sleep 1
# No window manager runs: give the installer the X input focus.
xdotool mousemove --window "$window" 20 20 windowfocus "$window" key Return
capture "$window" "$out/installer$suffix.png"
stop_program
