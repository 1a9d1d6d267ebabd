#!/usr/bin/env bash
# Every program the release ships starts on Windows XP SP3: it imports only
# functions XP has, asks for no later Windows in its headers, and names no
# later function that it could look up at run time (tests/release/windows_xp.py
# says against what, and what that can miss). The programs are those the zip
# packs (its .dll and .exe files, as release/package.sh signs them), the
# installer, the uninstaller and the quiet uninstall's helper it writes (got
# by installing in the release tests' Wine prefix, and uninstalled again),
# and the installer system's plug-ins that its script calls, which it unpacks
# and runs. A program made for Vista shows each finding.
#   windows_xp.sh DESCRIPTION RELEASE_DIR PREFIX HOLDER_EXE BASELINE_DIR VISTA_EXE WORK_DIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
description=$1 release_dir=$2 prefix=$3 holder=$4 baseline=$5 vista=$6 work=$7
source "$root/tests/support/checks.sh"
source "$description"
xp_check() { "${QUINDLE_PYTHON:-python3}" "$root/tests/release/windows_xp.py" check "$baseline" "$@"; }

programs=()
for ((i = 0; i < ${#release_files[@]}; i += 2)); do
  case "${release_files[i + 1]}" in *.dll | *.exe) programs+=("${release_files[i]}") ;; esac
done
installer=$release_dir/gen_quindle-$release_version-setup.exe
programs+=("$installer")
# The installer system's plug-ins: a line that calls one starts with its name.
for plugin in $(sed -n 's/^[[:space:]]*\([A-Za-z0-9_]*\)::.*/\1/p' "$root/release/installer.nsi" | sort -u); do
  programs+=("/usr/share/nsis/Plugins/x86-unicode/$plugin.dll")
done

rm -rf "$work"
mkdir -p "$work/player/Plugins"
source "$root/host/wine.sh"
wine_env "$prefix"
wine_prefix_prepare null >/dev/null
wine_session_begin "$holder"
windows() { echo "Z:${1//\//\\}"; }
"$root/tools/winerun" "$installer" /S "/D=$(windows "$work/player")"
check "the installer installs" 0 $?
uninstaller=$work/player/Plugins/gen_quindle_uninstall.exe
cp "$uninstaller" "$work/" && programs+=("$work/gen_quindle_uninstall.exe")
# The helper of the quiet uninstall, which the installer writes into the Windows folder.
cp "$prefix/drive_c/windows/uninstall_gen_quindle.exe" "$work/" && programs+=("$work/uninstall_gen_quindle.exe")
# In place (_?=), so that it is done when it returns, and the prefix's list of
# installed programs is as it was.
"$root/tools/winerun" "$uninstaller" /S "_?=$(windows "$work/player/Plugins")"
check "the uninstaller uninstalls" 0 $?
wine_session_end

# The installer system's own code, in the installer and the uninstaller,
# looks these up and goes on without them on Windows XP: SHGetKnownFolderPath
# for the known folders (SHGetSpecialFolderLocation otherwise),
# InitiateShutdownW for a reboot (ExitWindowsEx otherwise); both fall-backs
# are imported. The checker looks up the platform's sizes for a screen of
# another DPI (Windows 10), and scales those of its own screen without them.
for program in "${programs[@]}"; do
  looked_up=()
  case "$program" in
    "$installer" | */gen_quindle_uninstall.exe)
      looked_up=(--looked-up SHGetKnownFolderPath --looked-up InitiateShutdownW) ;;
    */lngcheck.exe)
      looked_up=(--looked-up GetSystemMetricsForDpi --looked-up SystemParametersInfoForDpi) ;;
  esac
  check "what ${program##*/} needs of Windows XP" "" "$(xp_check "${looked_up[@]}" "$program" 2>&1)"
done
checked=" ${programs[*]##*/} "
for name in gen_quindle.dll lngcheck.exe "${installer##*/}" gen_quindle_uninstall.exe uninstall_gen_quindle.exe \
            System.dll; do
  check "$name is among the programs checked" yes "$([[ $checked == *" $name "* ]] && echo yes || echo no)"
done

check "what a program for Vista needs" \
  "$vista: asks for Windows 6.0 in its operating-system version; Windows XP is 5.1
$vista: asks for Windows 6.0 in its subsystem version; Windows XP is 5.1
$vista: imports KERNEL32.dll!GetTickCount64, which Windows XP lacks
$vista: names InitializeConditionVariable, a function of later Windows only, perhaps to look it up at run time" \
  "$(xp_check "$vista" 2>&1)"
xp_check "$vista" >/dev/null 2>&1
check "the check's exit code for it" 1 $?
finish
