#!/usr/bin/env bash
# Signs one Windows module in place with Authenticode (osslsigncode), with the
# certificate and key in $QUINDLE_SIGN_PFX (PKCS#12) and its password in
# $QUINDLE_SIGN_PASSWORD. The password goes to osslsigncode through a pipe,
# never on a command line. The signing time is SOURCE_DATE_EPOCH when set, so
# that one key gives the same signature for the same file;
# QUINDLE_SIGN_DESCRIPTION, when set, names the program in the signature.
#   release/sign.sh FILE
set -euo pipefail
file=$1
: "${QUINDLE_SIGN_PFX:?is not set}"
[ -n "${QUINDLE_SIGN_PASSWORD+set}" ] || { echo "sign: QUINDLE_SIGN_PASSWORD is not set" >&2; exit 1; }
options=(-pkcs12 "$QUINDLE_SIGN_PFX" -readpass - -h sha256)
[ -n "${QUINDLE_SIGN_DESCRIPTION:-}" ] && options+=(-n "$QUINDLE_SIGN_DESCRIPTION")
[ -n "${SOURCE_DATE_EPOCH:-}" ] && options+=(-time "$SOURCE_DATE_EPOCH")
rm -f "$file.signed"
printf '%s' "$QUINDLE_SIGN_PASSWORD" |
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >"$file.signing.log" 2>&1 ||
  { cat "$file.signing.log" >&2; rm -f "$file.signed" "$file.signing.log"; exit 1; }
rm -f "$file.signing.log"
mv "$file.signed" "$file"
