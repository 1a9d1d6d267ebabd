#!/usr/bin/env bash
# Signing the release: a throwaway self-signed certificate, the release packed
# with it as ./build.sh dist packs it, then osslsigncode finds a signature by
# that certificate on the DLL, the installer and the uninstaller that the
# installer writes, and the signed DLL still plays a playlist in the
# substitute player. The release is dated to an odd second, which zips and
# the installer cannot keep (two-second steps): the installed and the unpacked
# DLL still carry the release DLL's file time. Runs in the release tests' own
# Wine prefix.
#   signing.sh DESCRIPTION PREFIX HOLDER_EXE PLAYER_EXE WORK_DIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
description=$1 prefix=$2 holder=$3 player=$4 work=$5
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
subject="/CN=Quindle Test Signer $$"
QUINDLE_SIGN_PASSWORD=$(openssl rand -hex 16)
export QUINDLE_SIGN_PASSWORD QUINDLE_SIGN_PFX=$work/signer.pfx
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "$subject" \
  -keyout "$work/signer.key" -out "$work/signer.pem" 2>/dev/null || { echo "openssl req failed"; exit 1; }
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" \
  -out "$QUINDLE_SIGN_PFX" -passout env:QUINDLE_SIGN_PASSWORD || { echo "openssl pkcs12 failed"; exit 1; }

epoch=$(sed -n 's/^release_epoch=//p' "$description")
sed "s/^release_epoch=.*/release_epoch=$((epoch | 1))/" "$description" >"$work/release.sh"
"$root/release/package.sh" --sign "$work/release.sh" "$work/release" || { echo "packing failed"; exit 1; }
released_time=$(stat -c %Y "$work/release/gen_quindle.dll")
(cd "$work/release" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

# A signature by the test's certificate, verified with that certificate as
# the only trusted one.
signed_by_us() {
  local report
  report=$(osslsigncode verify -CAfile "$work/signer.pem" -in "$1" 2>&1)
  if [ $? -ne 0 ] || ! grep -q "Signature verification: ok" <<<"$report" ||
     ! grep -q "Subject: $subject\$" <<<"$report"; then
    fail "$(basename "$1") carries no signature by $subject"
    echo "$report"
  fi
}
signed_by_us "$work/release/gen_quindle.dll"
installer=$(ls "$work/release"/gen_quindle-*-setup.exe)
signed_by_us "$installer"
TZ=UTC unzip -q -d "$work/unzipped" "$work/release"/gen_quindle-*.zip gen_quindle.dll
cmp -s "$work/unzipped/gen_quindle.dll" "$work/release/gen_quindle.dll" || fail "the zip's DLL is not the signed one"
[ "$(stat -c %Y "$work/unzipped/gen_quindle.dll")" = "$released_time" ] ||
  fail "the unpacked DLL's time $(stat -c %Y "$work/unzipped/gen_quindle.dll") is not the release's $released_time"

source "$root/host/wine.sh"
wine_env "$prefix"
wine_prefix_prepare null >/dev/null
wine_session_begin "$holder"
windows() { echo "Z:${1//\//\\}"; }
mkdir -p "$work/player/Plugins"
"$root/tools/winerun" "$installer" /S "/D=$(windows "$work/player")" || fail "the signed installer failed"
plugins=$work/player/Plugins
signed_by_us "$plugins/gen_quindle_uninstall.exe"
cmp -s "$plugins/gen_quindle.dll" "$work/release/gen_quindle.dll" || fail "the installed DLL is not the signed one"
[ "$(stat -c %Y "$plugins/gen_quindle.dll")" = "$released_time" ] ||
  fail "the installed DLL's time $(stat -c %Y "$plugins/gen_quindle.dll") is not the release's $released_time"

smoke=$("$root/tools/winerun" "$player" --plugin "$(windows "$plugins/gen_quindle.dll")" \
          --tracks 100,4,50 --from-position 50 --timer 10 --speed 20 2>&1)
grep -q "3 of 3 tracks started, 3 jumps, 1 Next, 1 Stop, 1 end of file" <<<"$smoke" ||
  { fail "the signed DLL did not skim the playlist"; echo "$smoke"; }

# Leave the prefix's list of installed programs as it was.
"$root/tools/winerun" "$plugins/gen_quindle_uninstall.exe" /S "_?=$(windows "$plugins")" || fail "uninstall"
wine_session_end

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "Signed by $subject: gen_quindle.dll, $(basename "$installer") and its uninstaller; the signed DLL skims a playlist"
