#!/usr/bin/env bash
# Builds gen_quindle.dll and runs it under Wine.
#   ./build.sh demo        build, then skim a playlist in the demo player
#   ./build.sh test [ARGS] build, then run the whole test suite (CTest, in parallel);
#                          ARGS go to CTest (-R Dialog runs the cases whose names match)
#   ./build.sh bench       build, then run the message-cost benchmark
#   ./build.sh soak [ARGS] build, then run the soak (a few minutes): ARGS go to tools/soak, e.g.
#                          --starts 0 --dialogs 0 --cycles 0 --mutants-seed 7 --mutants 100000
#                          for a longer campaign of damaged translations only (CI: seed 1, 3000)
#   ./build.sh build       build only (dist/gen_quindle.dll)
#   ./build.sh lang        build the translations (dist/lang/<code>/gen_quindle.lng)
#   ./build.sh screenshot  build, then render the open preferences dialog (docs/preferences.png)
# Installs what is missing first (Debian: cross compiler, cmake, Wine, Xvfb; xdotool for
# the real key-press test, ImageMagick and Wine's fonts for the screenshot).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build_dir=$root/build/cross
source tests/host/wine.sh
wine_env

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

ensure_prefix() { wine_prefix_prepare null; }

# One Wine server for the whole command, stopped when it ends.
begin_session() {
  trap wine_session_end EXIT
  wine_session_begin "$build_dir/bin/session_holder.exe"
}

build() {
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" -- --no-print-directory >/dev/null
  mkdir -p dist
  cp "$build_dir/bin/gen_quindle.dll" dist/
  echo "Built dist/gen_quindle.dll ($(stat -c %s dist/gen_quindle.dll) bytes)"
}

# Every script in lang/ gives dist/lang/<code>/gen_quindle.lng.
build_translations() {
  local module code
  rm -rf dist/lang
  for module in "$build_dir"/lang/*/gen_quindle.lng; do
    code=$(basename "$(dirname "$module")")
    mkdir -p "dist/lang/$code"
    cp "$module" "dist/lang/$code/"
  done
  echo "Built the translations in dist/lang: $(ls dist/lang | tr '\n' ' ')"
}

cmd=${1:-}
case "$cmd" in
  build) ensure_tools; ensure_prefix; build ;;
  lang)  ensure_tools; ensure_prefix; build; build_translations ;;
  demo)  ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_player.exe" --plugin dist/gen_quindle.dll "$@" ;;
  test)  ensure_tools xdotool; ensure_prefix; build; begin_session
         # Most cases wait on the clock (a one-second timer, a dialog's loop)
         # rather than compute: several run on each processor.
         shift; cd "$build_dir" && ctest -j $(( $(nproc) * 2 + 12 )) --output-on-failure --timeout 120 "$@" ;;
  bench) ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_bench.exe" dist/gen_quindle.dll "$@" ;;
  soak)  ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_soak.exe" dist/gen_quindle.dll "$@" ;;
  screenshot) ensure_tools xdotool imagemagick fonts-wine; ensure_prefix; build
         shift; tools/screenshot/screenshot.sh "$@" ;;
  *) sed -n '2,14p' "$0"; exit 2 ;;
esac
