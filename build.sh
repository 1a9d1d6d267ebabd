#!/usr/bin/env bash
# Builds gen_quindle.dll and runs it under Wine.
#   ./build.sh demo        build, then skim a playlist in the demo player
#   ./build.sh test        build, then run the whole test suite (CTest, in parallel)
#   ./build.sh bench       build, then run the message-cost benchmark
#   ./build.sh soak        build, then run the soak (about a minute; at most 4)
#   ./build.sh build       build only (dist/gen_quindle.dll)
#   ./build.sh screenshot  build, then render the open preferences dialog (docs/preferences.png)
# Installs what is missing first (Debian: cross compiler, cmake, Wine, Xvfb; xdotool for
# the real key-press test, ImageMagick for the screenshot).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build_dir=$root/build/cross
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

ensure_tools() {
  local packages=(g++-mingw-w64-i686-posix cmake wine wine32:i386 xvfb googletest xauth "$@")
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_prefix() {
  local marker=$WINEPREFIX/.quindle-prefix-2
  [ -f "$marker" ] && return 0
  echo "Preparing the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w; }
  # Headless runs need the null display driver to create windows.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # A crashing test ends at once instead of waiting in the crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -k || true
  wineserver -w || true
  touch "$marker"
}

build() {
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" -- --no-print-directory >/dev/null
  mkdir -p dist
  cp "$build_dir/bin/gen_quindle.dll" dist/
  echo "Built dist/gen_quindle.dll ($(stat -c %s dist/gen_quindle.dll) bytes)"
}

cmd=${1:-}
case "$cmd" in
  build) ensure_tools; ensure_prefix; build ;;
  demo)  ensure_tools; ensure_prefix; build
         shift; tools/winerun "$build_dir/bin/quindle_player.exe" --plugin dist/gen_quindle.dll "$@" ;;
  test)  ensure_tools xdotool; ensure_prefix; build
         cd "$build_dir" && ctest -j "$(nproc)" --output-on-failure --timeout 120 ;;
  bench) ensure_tools; ensure_prefix; build
         shift; tools/winerun "$build_dir/bin/quindle_bench.exe" dist/gen_quindle.dll "$@" ;;
  soak)  ensure_tools; ensure_prefix; build
         shift; tools/winerun "$build_dir/bin/quindle_soak.exe" dist/gen_quindle.dll "$@" ;;
  screenshot) ensure_tools xdotool imagemagick; ensure_prefix; build
         shift; tools/screenshot/screenshot.sh "$@" ;;
  *) sed -n '2,10p' "$0"; exit 2 ;;
esac
