#!/usr/bin/env bash
# A new language as a translator adds it, with no other change: a copy of the
# sources with lang/pl.po (a strings file alone) and lang/es.rc (a whole script)
# dropped in, neither tracked by git. The copy's build finds and builds both,
# packs neither into the release, the checker passes both, and
# ./build.sh screenshot's script pictures both. Beside them two translations
# the build refuses, lang/cs.po (UTF-8 under charset=ISO-8859-2, tracked) and
# lang/it.rc (a mistyped id): the configuration reports each and goes on
# without it, its module of an earlier build goes, ./build.sh lang builds the
# others into a dist/lang that holds them alone, and the test that guards the
# tracked translations fails on cs.
#   new_language.sh ROOT BIN WORK SPANISH
# ROOT is the project, BIN the bin/ folder of its build (the checker and the
# substitute player, which no translation changes), WORK a folder made anew,
# SPANISH the Spanish script the build made (tests/language/strings.cmake).
set -u
root=$1 bin=$2 work=$3 spanish=$4
source "$root/tests/support/checks.sh"

rm -rf "$work"
copy=$work/source
mkdir -p "$copy"
# The sources as they stand: tracked files and new ones, not what git ignores.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | tar -xf - -C "$copy"
(cd "$copy" && git init -q && git add -A) || { echo "no git"; failed=1; finish; }
cp "$root/tests/language/strings/pl.po" "$copy/lang/pl.po"
cp "$spanish" "$copy/lang/es.rc"
sed 's/"Language: pl\\n"/"Language: cs\\n"/; s/charset=UTF-8/charset=ISO-8859-2/' "$copy/lang/pl.po" >"$copy/lang/cs.po"
(cd "$copy" && git add lang/cs.po)
sed 's/, IDC_ENABLE,/, IDC_ENABLED,/' "$spanish" >"$copy/lang/it.rc"
# What earlier builds left: a module of cs, and dist/lang with a translation
# whose strings file is gone.
build=$copy/build/cross
mkdir -p "$build/lang/cs" "$copy/dist/lang/xx"
cp "$root/tests/language/lngcheck/not_a_module.lng" "$build/lang/cs/gen_quindle.lng"
cp "$root/tests/language/lngcheck/not_a_module.lng" "$copy/dist/lang/xx/gen_quindle.lng"

if ! cmake -S "$copy" -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
     >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  check "configure" 0 1
  finish
fi
said() { grep -Fxc -- "$1" "$work/configure.log"; }
caption=$(grep -n 'Właściwości' "$copy/lang/cs.po" | head -n1 | cut -d: -f1)
check "cs refused" 1 "$(said "lang/cs.po:$caption: error: the header says charset=ISO-8859-2, but the file is UTF-8: there \"Winamp Quindle: Właściwości\" would show as \"Winamp Quindle: WĹaĹciwoĹci\"; write charset=UTF-8 in its header")"
check "cs left out" 1 "$(said 'warning: lang/cs.po is left out of this build, for the error above: no translation cs')"
check "it refused" 1 "$(said "lang/it.rc:24: likely cause: IDC_ENABLED is not a name of res/resource.h or of the toolchain (IDC_ENABLE?)")"
check "it left out" 1 "$(said 'warning: lang/it.rc is left out of this build, for the error above: no translation it')"
check "left out, tracked or not" "lang/cs.po tracked;lang/it.rc untracked" \
  "$(grep '^lang/' "$build/lang/refused.txt" | paste -sd ';')"
check "cs of an earlier build gone" no "$([ -e "$build/lang/cs/gen_quindle.lng" ] && echo yes || echo no)"
check "translations found" "de es fr pl ru" "$(tr '\n' ' ' <"$build/lang/translations.txt" | sed 's/ $//')"
check "translations packed" "release_translations=(de fr ru)" \
  "$(grep '^release_translations=' "$build/release/release.sh")"
guard=$("$root/tests/language/tracked_translations.sh" "$build/lang/refused.txt")
check "the guard of tracked translations fails" 1 $?
check "the guard names cs" "  actual:   lang/cs.po" "$(grep '^  actual:   lang/' <<<"$guard")"

"$copy/build.sh" lang >"$work/lang.log" 2>&1
check "./build.sh lang" 0 $?
check "./build.sh lang says" "Built the translations in dist/lang: de es fr pl ru " "$(tail -n1 "$work/lang.log")"
check "dist/lang" "de es fr pl ru" "$(ls "$copy/dist/lang" | tr '\n' ' ' | sed 's/ $//')"
for code in pl es; do
  module=$build/lang/$code/gen_quindle.lng
  check "module $code" yes "$([ -f "$module" ] && echo yes)"
  verdict=$("$root/tools/winerun" "$bin/lngcheck.exe" "$module" 2>&1 | tr -d '\r')
  # Passed; the two warnings are the title line on the screens of 125 % and
  # 200 %, which the header lines of the shared layout are too narrow for.
  check "checker on $code" "$module: passed with 2 warnings: the plug-in shows this translation" \
    "$(tail -n1 <<<"$verdict")"
done

# The picture, from the copy's screenshot script with the program that shows
# the dialog taken from the project's build.
mkdir -p "$build/bin" "$root/build/wineprefix-x11"
for program in quindle_show_prefs.exe session_holder.exe gen_quindle.dll; do
  ln -sf "$bin/$program" "$build/bin/$program"
done
ln -sfn "$root/build/wineprefix-x11" "$copy/build/wineprefix-x11"
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
for code in pl es; do
  "$copy/tools/screenshot/screenshot.sh" --lang "$code" "$work/pictures" >"$work/screenshot-$code.log" 2>&1
  check "screenshot $code" 0 $?
  picture=$work/pictures/preferences-$code.png
  # The dialog of every translation of this layout is as large as the German one.
  check "picture $code" "$(size_of "$root/docs/preferences-de.png")" "$(size_of "$picture")"
done
check "pictures differ" yes "$(cmp -s "$work/pictures/preferences-pl.png" "$work/pictures/preferences-es.png" ||
  echo yes)"
finish
