#!/usr/bin/env bash
# Builds gen_quindle.dll and runs it under Wine: ./build.sh --help says how.
set -euo pipefail
caller_dir=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
build_dir=$root/build/cross
source host/wine.sh
wine_env

usage() {
  cat <<'EOF'
Builds gen_quindle.dll and runs it under Wine.
  ./build.sh demo        build, then skim a playlist in the demo player
  ./build.sh test [ARGS] build, then run the whole test suite (CTest, in parallel): the
                         readers' native tests, then everything under Wine; ARGS go to
                         CTest (-R Dialog runs the cases whose names match)
  ./build.sh fuzz [SECONDS]
                         build, then run every fuzz target of the readers, 64-bit and
                         32-bit, SECONDS each (60), and report their coverage
  ./build.sh bench       build, then run the message-cost benchmark
  ./build.sh soak [ARGS] build, then run the soak (a few minutes): ARGS go to tools/soak, e.g.
                         --starts 0 --dialogs 0 --cycles 0 --mutants-seed 7 --mutants 100000
                         for a longer campaign of damaged translations only (CI: seed 1, 3000)
  ./build.sh build       build the DLL alone (dist/gen_quindle.dll), with nothing but the
                         cross compiler and CMake
  ./build.sh lang        build the translations (dist/lang/<code>/gen_quindle.lng); one
                         that is refused is reported and left out
  ./build.sh pot         make lang/gen_quindle.pot anew from the translations' layout
                         (res/gen_quindle.rc with lang/layout.changes) and merge it into
                         every strings file lang/<code>.po
  ./build.sh lngcheck FILE.lng...
                         build, then check language modules as the plug-in will take them,
                         dated by dist/gen_quindle.dll unless --plugin names another
                         (dist/lngcheck.exe; docs/translating.md)
  ./build.sh screenshot [--lang CODE|FILE.lng] [--dpi N]
                         build, then render the open preferences dialog and the installer's
                         folder page (docs/preferences.png, docs/installer.png), or with
                         the translation CODE the dialog alone (docs/preferences-CODE.png);
                         a module FOLDER/gen_quindle.lng gives docs/preferences-FOLDER.png;
                         with --dpi N on a screen of N dots per inch (120: 125 %, 192: 200 %),
                         the names ending in -Ndpi
  ./build.sh dist        the release in dist/: gen_quindle.dll, the installer, the zip and
                         SHA256SUMS (beside dist/lngcheck.exe and dist/lang); signed when
                         QUINDLE_SIGN_PFX and QUINDLE_SIGN_PASSWORD name a PKCS#12 file and
                         its password
  ./build.sh --help      this text
Each command installs what is missing first (Debian: the cross compiler and cmake, and for
every command but build Wine, Xvfb, NSIS, zip, Python, gettext and the Wine prefix's fonts,
DejaVu Sans and IPAPGothic for Japanese; xdotool for the real key-press test, osslsigncode,
openssl and unzip for the release's tests and signing, clang, LLVM and the i386 C and C++
libraries for the native tests and the fuzzers, ImageMagick and Wine's fonts for the
screenshots).
EOF
}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# The DLL needs the cross compiler and CMake; everything else needs the rest.
ensure_tools() {
  ensure_packages g++-mingw-w64-i686-posix cmake wine wine32:i386 xvfb googletest xauth nsis zip python3 gettext \
                  fonts-dejavu-core fonts-ipafont-gothic "$@"
}

ensure_packages() {
  local packages=("$@")
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [[ " ${missing[*]}" == *:i386* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_prefix() { wine_prefix_prepare null; }

# One Wine server for the whole command, stopped when it ends.
begin_session() {
  trap wine_session_end EXIT
  wine_session_begin "$build_dir/bin/session_holder.exe"
}

# The tests run in lanes: the project's prefix and siblings, each with a
# server of its own (tests/CMakeLists.txt says which program runs where).
wine_lanes=${QUINDLE_WINE_LANES:-2}
test_lanes=("$WINEPREFIX")
for ((lane = 1; lane < wine_lanes; ++lane)); do test_lanes+=("$root/build/wineprefix-lane$lane"); done
begin_test_sessions() {
  trap end_test_sessions EXIT
  local prefix
  for prefix in "${test_lanes[@]}"; do
    (wine_env "$prefix"; wine_prefix_prepare null; wine_session_begin "$build_dir/bin/session_holder.exe")
  done
}
end_test_sessions() {
  local prefix
  for prefix in "${test_lanes[@]}"; do (wine_env "$prefix"; wine_session_open=1; wine_session_end); done
}

# The line after CTest's summary: the cases run again because Wine itself
# died, each with its second run's verdict (tools/gtestrun, tools/winerun).
report_reruns() {
  local count
  count=$(grep -c . "$1" || true)
  if [ "$count" -eq 0 ]; then
    echo "Run again because Wine itself died: none of the cases"
  else
    echo "Run again because Wine itself died: $count of the cases: $(paste -sd ';' "$1" | sed 's/;/; /g')"
  fi
}

# The toolchain file counts at the first configuration only: given to a
# build tree that has one, CMake warns that it went unused.
configure() {
  local toolchain=()
  [ -f "$build_dir/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
  # The lanes are the tests', which a build without Python leaves out.
  cmake -S . -B "$build_dir" "${toolchain[@]}" --no-warn-unused-cli \
        -DCMAKE_BUILD_TYPE=Release -DQUINDLE_WINE_LANES="$wine_lanes" >/dev/null
}

# Everything, or with `dll` the DLL alone, or with `translations` the
# translations alone. A full build leaves in dist/ the DLL, the checker and
# the translations; the DLL's alone leaves the DLL.
build() {
  configure
  local target=()
  [ "${1:-}" = dll ] && target=(--target gen_quindle)
  [ "${1:-}" = translations ] && target=(--target translations)
  cmake --build "$build_dir" -j "$(nproc)" "${target[@]}" -- --no-print-directory >/dev/null
  mkdir -p dist
  if [ "${1:-}" != translations ]; then
    # A release in dist/ keeps its DLL (and that DLL's time) while the build's is the same.
    cmp -s "$build_dir/bin/gen_quindle.dll" dist/gen_quindle.dll || cp "$build_dir/bin/gen_quindle.dll" dist/
    echo "Built dist/gen_quindle.dll ($(stat -c %s dist/gen_quindle.dll) bytes)"
  fi
  [ -n "${1:-}" ] && return
  cp "$build_dir/bin/lngcheck.exe" dist/
  build_translations >/dev/null
}

# The readers built natively with clang (native/), 64-bit and 32-bit, for
# their table tests under the sanitizers and for the fuzzers.
native_dir=$root/build/native
native_tools=(clang llvm libc6-dev-i386 lib32stdc++-12-dev lib32gcc-12-dev linux-libc-dev:i386)
build_native() {
  local width
  for width in 64 32; do
    cmake -S native -B "$native_dir/$width" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DQUINDLE_NATIVE_32="$([ $width = 32 ] && echo ON || echo OFF)" >/dev/null
    cmake --build "$native_dir/$width" -j "$(nproc)" -- --no-print-directory >/dev/null
  done
}

# The fuzzers' seeds: the modules the cross build made (the shipped
# translations, the fixtures) and those the module builder makes.
make_seeds() {
  rm -rf "$native_dir/seeds"
  mkdir -p "$native_dir/seeds/module" "$native_dir/seeds/template"
  find "$build_dir/lang" "$build_dir/bin/fixtures" -name '*.lng' -print0 |
    sort -z | xargs -0 "$native_dir/64/make_seeds" "$native_dir/seeds"
}

# Every translation in lang/ that builds gives dist/lang/<code>/gen_quindle.lng,
# a translator's own too; only those: dist/lang is made anew, so that it holds
# no module of an earlier build, nor one of a strings file deleted or refused
# since (the configuration reports a refused one and leaves it out).
build_translations() {
  local code
  rm -rf dist/lang
  mkdir -p dist/lang
  while read -r code; do
    [ -n "$code" ] || continue
    mkdir -p "dist/lang/$code"
    cp "$build_dir/lang/$code/gen_quindle.lng" "dist/lang/$code/"
  done <"$build_dir/lang/translations.txt"
  echo "Built the translations in dist/lang: $(ls dist/lang | tr '\n' ' ')"
}

# The strings template anew from the translations' layout, created at the
# release's time stamp (a template whose texts stay keeps its date), and merged
# into every strings file: a new text shows up there as untranslated, a changed
# one as fuzzy with its old English in "#|" lines.
make_pot() {
  configure
  python3 tools/translations/translation.py pot res/gen_quindle.rc lang/layout.changes lang/gen_quindle.pot \
    "$(cat "$build_dir/source_date_epoch.txt")"
  local po=(lang/*.po)
  [ -f "${po[0]}" ] || return 0
  python3 tools/translations/translation.py merge lang/gen_quindle.pot "${po[@]}"
}

# dist/ holds the release, and beside it the checker and the translations
# that the guide points at (the build's, a translator's own included). The
# build packs the release for the tests (release/CMakeLists.txt); signing packs
# it again from signed modules.
make_release() {
  configure
  cmake --build "$build_dir" -j "$(nproc)" --target release translations -- --no-print-directory >/dev/null
  local out=$build_dir/release/out
  if [ -n "${QUINDLE_SIGN_PFX:-}" ]; then
    out=$build_dir/release/signed
    release/package.sh --sign "$build_dir/release/release.sh" "$out"
    echo "Signed the DLL, the uninstaller and the installer with $QUINDLE_SIGN_PFX"
  else
    echo "The release is unsigned (QUINDLE_SIGN_PFX and QUINDLE_SIGN_PASSWORD sign it)"
  fi
  mkdir -p dist
  find dist -maxdepth 1 -type f -delete
  cp -p "$out"/* dist/
  cp "$build_dir/bin/lngcheck.exe" dist/
  build_translations >/dev/null
  (cd dist && sha256sum --quiet -c SHA256SUMS)
  echo "Made the release in dist:"
  (cd dist && stat -c '  %n (%s bytes)' $(cat SHA256SUMS | sed 's/^[0-9a-f]*  //') SHA256SUMS)
  echo "Beside it: dist/lngcheck.exe and dist/lang ($(ls dist/lang | tr '\n' ' ' | sed 's/ $//'))"
}

cmd=${1:-}
case "$cmd" in
  build) ensure_packages g++-mingw-w64-i686-posix cmake; build dll ;;
  lang)  ensure_tools; build translations; build_translations ;;
  pot)   ensure_tools; make_pot ;;
  demo)  ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_player.exe" --plugin dist/gen_quindle.dll "$@" ;;
  test)  ensure_tools xdotool osslsigncode openssl unzip imagemagick fonts-wine "${native_tools[@]}"; ensure_prefix; build
         build_native; shift
         # A native failure still lets the Wine suite run; either fails the command.
         native_status=0
         for width in 64 32; do
           (cd "$native_dir/$width" && ctest -j "$(nproc)" --output-on-failure --timeout 60 "$@") || native_status=1
         done
         begin_test_sessions
         # Most cases wait on the clock (a one-second timer, a dialog's loop)
         # rather than compute: several run on each processor. Each case run
         # again because Wine itself died leaves a line in reruns.
         reruns=$build_dir/reruns.txt
         : >"$reruns"
         wine_status=0
         (cd "$build_dir" && QUINDLE_RERUNS=$reruns ctest -j $(( $(nproc) * 2 + 12 )) --output-on-failure \
            --timeout 120 "$@") || wine_status=$?
         report_reruns "$reruns"
         [ "$wine_status" -eq 0 ] || exit "$wine_status"
         exit $native_status ;;
  fuzz)  ensure_tools "${native_tools[@]}"; ensure_prefix; build
         build_native; make_seeds
         native/fuzz/run.sh "${2:-60}" ;;
  bench) ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_bench.exe" dist/gen_quindle.dll "$@" ;;
  soak)  ensure_tools; ensure_prefix; build; begin_session
         shift; tools/winerun "$build_dir/bin/quindle_soak.exe" dist/gen_quindle.dll "$@" ;;
  lngcheck) ensure_tools; ensure_prefix; build; begin_session
         # dist/lang is fresh from lang/ first; the checker runs from the
         # caller's folder, so that the files are named as given. It dates
         # the header lines by the release's DLL, named from there too (a
         # relative path reaches it on whichever drive Wine puts that
         # folder); a --plugin given after it wins.
         shift; plugin=$(realpath --relative-to="$caller_dir" dist/gen_quindle.dll)
         (cd "$caller_dir" && "$root/tools/winerun" "$build_dir/bin/lngcheck.exe" --plugin "$plugin" "$@") ;;
  screenshot) ensure_tools xdotool imagemagick fonts-wine; ensure_prefix; build
         # From the caller's folder, which a module's path or DIR may be named from.
         shift; (cd "$caller_dir" && "$root/tools/screenshot/screenshot.sh" "$@") ;;
  dist)  ensure_tools osslsigncode; make_release ;;
  --help|-h) usage ;;
  "") usage; exit 2 ;;
  *) echo "build.sh: no command $cmd" >&2; usage >&2; exit 2 ;;
esac
