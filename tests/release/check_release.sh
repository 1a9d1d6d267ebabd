#!/usr/bin/env bash
# The packed release as a download: exactly its four files, sums that
# sha256sum -c accepts, a zip of exactly the DLL, one translation per language
# that git tracks in lang/ (and only those: LANG_DIR may hold a translator's
# own), a README that names those languages, and the license, and every file
# and zip entry dated by the release's date, which is the DLL's PE time stamp too.
#   check_release.sh DESCRIPTION RELEASE_DIR LANG_DIR
set -u
description=$1 dir=$2 lang_dir=$3
source "$description"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect() { # name expected actual
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

zip=gen_quindle-$release_version.zip
installer=gen_quindle-$release_version-setup.exe
expect "files of the release" "$(printf '%s\n' SHA256SUMS gen_quindle.dll "$installer" "$zip" | sort)" \
  "$(ls -A "$dir" | sort)"

(cd "$dir" && sha256sum -c --strict SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
expect "files summed" "$(printf '%s\n' gen_quindle.dll "$installer" "$zip" | sort)" \
  "$(sed 's/^[0-9a-f]\{64\}  //' "$dir/SHA256SUMS" | sort)"

# Outside a clone every translation is packed.
tracked=$(cd "$lang_dir" && { git ls-files -- '*.po' '*.rc' 2>/dev/null || ls -- *.po *.rc 2>/dev/null; } |
  sed 's/\.[a-z]*$//' | sort)
expect "languages packed" "$tracked" "$(printf '%s\n' "${release_translations[@]}" | sort)"
expected_entries=(gen_quindle.dll lngcheck.exe README.txt LICENSE.txt)
for code in $tracked; do
  expected_entries+=("lang/$code/gen_quindle.lng")
done
expect "entries of the zip" "$(printf '%s\n' "${expected_entries[@]}" | sort)" \
  "$(unzip -Z1 "$dir/$zip" | sort)"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$dir/$zip" -d "$unpacked" || fail "unzip"
cmp -s "$unpacked/gen_quindle.dll" "$dir/gen_quindle.dll" || fail "the zip's DLL is not the release's"
for ((i = 0; i < ${#release_files[@]}; i += 2)); do
  case "${release_files[i + 1]}" in
    *.lng) cmp -s "${release_files[i]}" "$unpacked/${release_files[i + 1]}" ||
             fail "${release_files[i + 1]} is not the built module" ;;
  esac
done
for text in README.txt LICENSE.txt; do
  # Every line ends in CR LF, for Notepad.
  expect "lines of $text without CR" 0 "$(grep -c $'[^\r]$\|^$' "$unpacked/$text")"
done
expect "license" "MIT License"$'\r' "$(head -1 "$unpacked/LICENSE.txt")"
# The notice of the DLL's version resource (LegalCopyright), which the
# installer's carries too, is the license's own copyright line.
expect "copyright notice" "$(sed -n 's/\r$//; /^Copyright /p' "$unpacked/LICENSE.txt")" "$release_copyright"
# The README's list of languages, one a line ("  de     German").
expect "languages in the README" "$tracked" \
  "$(sed -n 's/^  \([a-z][A-Za-z_@]*\)\( .*\)\{0,1\}\r$/\1/p' "$unpacked/README.txt" | sort)"

# The release's date down to an even second: zip entries and the installer
# keep DOS times, in two-second steps (the zip's taken in UTC).
file_time=$((release_epoch / 2 * 2))
expect "times of the zip's entries" "$(TZ=UTC date -d "@$file_time" +%Y%m%d.%H%M%S)" \
  "$(TZ=UTC zipinfo -T "$dir/$zip" | grep -o ' [0-9]\{8\}\.[0-9]\{6\} ' | tr -d ' ' | sort -u)"
expect "times of the release's files" "$file_time" "$(stat -c %Y "$dir"/* | sort -u)"
pe_header=$(od -An -tu4 -j60 -N4 "$dir/gen_quindle.dll" | tr -d ' ')
expect "PE time stamp" "$release_epoch" "$(od -An -tu4 -j$((pe_header + 8)) -N4 "$dir/gen_quindle.dll" | tr -d ' ')"

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "The release in $dir: 4 files, ${#expected_entries[@]} zip entries, all dated $(TZ=UTC date -d "@$file_time")"
