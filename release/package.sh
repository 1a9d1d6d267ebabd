#!/usr/bin/env bash
# Packs the release: the DLL, the installer, the zip and their sums.
#   release/package.sh [--sign] DESCRIPTION OUT
# DESCRIPTION is the release.sh that release/CMakeLists.txt writes into the
# build tree (version, names, the files of the zip); OUT is made anew and then
# holds gen_quindle.dll, gen_quindle-<version>-setup.exe,
# gen_quindle-<version>.zip and SHA256SUMS. --sign signs the DLL, the quiet
# uninstall's helper, the uninstaller and the installer (release/sign.sh says how).
#
# Every file carries the release's date (SOURCE_DATE_EPOCH, the commit's time)
# as its file time: the plug-in shows its DLL's file time as the build date,
# so every copy shows the same one, and two packings of one build give the
# same bytes. A zip and the installer keep file times in two-second steps
# (DOS times), so the date goes down to an even second first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sign=
if [ "${1:-}" = --sign ]; then sign=1; shift; fi
[ $# -eq 2 ] || { sed -n '3,4p' "$0" >&2; exit 2; }
description=$1
out=$2
source "$description"
export SOURCE_DATE_EPOCH=$release_epoch QUINDLE_SIGN_DESCRIPTION=$release_product
file_time=$((release_epoch / 2 * 2))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
names=()
for ((i = 0; i < ${#release_files[@]}; i += 2)); do
  file=${release_files[i]} name=${release_files[i + 1]}
  mkdir -p "$stage/$(dirname "$name")"
  case "$name" in
    # Texts for Notepad: CRLF line ends.
    *.txt) sed 's/\r*$/\r/' "$file" >"$stage/$name" ;;
    *) cp "$file" "$stage/$name" ;;
  esac
  names+=("$name")
done
# The helper of the quiet uninstall goes into the installer only.
helper=$work/uninstall_helper.exe
cp "$release_helper" "$helper"
if [ -n "$sign" ]; then
  for name in "${names[@]}"; do
    case "$name" in *.dll | *.exe) "$here/sign.sh" "$stage/$name" ;; esac
  done
  "$here/sign.sh" "$helper"
fi
chmod 644 "${names[@]/#/$stage/}" "$helper"
touch -d "@$file_time" "${names[@]/#/$stage/}" "$helper"

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
zip_name=gen_quindle-$release_version.zip
installer_name=gen_quindle-$release_version-setup.exe

# No extra fields (they hold owners and access times) and no folder entries;
# the entries' DOS times are read in UTC.
(cd "$stage" && TZ=UTC zip -q -X -D -9 "$out/$zip_name" "${names[@]}")

defines=(-DVERSION="$release_version" -DPRODUCT="$release_product" -DPUBLISHER="$release_publisher"
         -DCOPYRIGHT="$release_copyright" -DSTAGE="$stage" -DHELPER="$helper"
         -DICON="$here/../res/plugin.ico" -DUNINSTALLER_SIZE_FILE="$work/uninstaller.size")
[ -n "$sign" ] && defines+=(-DSIGN="$here/sign.sh")
# The space the install takes counts the uninstaller, which the installer
# writes rather than packs: a first build learns its size, the second one
# shows it. Both must write the same uninstaller.
makensis_pass() { # outfile uninstaller-kilobytes
  makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" -DOUTFILE="$1" -DUNINSTALLER_KB="$2" \
    "$here/installer.nsi" >"$work/makensis.log" || { cat "$work/makensis.log" >&2; exit 1; }
  cat "$work/uninstaller.size"
}
uninstaller_bytes=$(makensis_pass "$work/measuring-setup.exe" 0)
[ "$(makensis_pass "$out/$installer_name" $(((uninstaller_bytes + 1023) / 1024)))" = "$uninstaller_bytes" ] ||
  { echo "package: the two builds of the installer wrote uninstallers of different sizes" >&2; exit 1; }

cp -p "$stage/gen_quindle.dll" "$out/"
touch -d "@$file_time" "$out/$zip_name" "$out/$installer_name"
(cd "$out" && sha256sum gen_quindle.dll "$installer_name" "$zip_name" >SHA256SUMS)
touch -d "@$file_time" "$out/SHA256SUMS"
