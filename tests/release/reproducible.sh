#!/usr/bin/env bash
# Two builds of the commit checked out give the same release: two clones at
# different paths, made one after the other in different time zones and with
# different umasks, each by ./build.sh dist (which builds only what the
# release needs). The DLL, the installer, the zip (and the translations in it)
# and SHA256SUMS must be byte-identical, and the DLL's PE time stamp must be
# the commit's time. CI runs it (.ci/run); about a minute on two processors.
#   tests/release/reproducible.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d)}
rm -rf "$work/first" "$work/second"
commit_time=$(git -C "$root" log -1 --format=%ct)

build_clone() { # directory time-zone umask
  git clone -q "$root" "$1"
  (cd "$1" && umask "$3" && TZ=$2 ./build.sh dist >/dev/null)
}
start=$(date +%s)
build_clone "$work/first/gen_quindle" UTC 022
# At least two seconds apart: a zip's entry times go in two-second steps.
sleep 2
build_clone "$work/second/a/longer/path/quindle" Pacific/Kiritimati 077
first=$work/first/gen_quindle/dist second=$work/second/a/longer/path/quindle/dist

failures=0
# dist/lang holds the translations for translators, a folder per language.
for file in $(ls "$first"); do
  if [ -d "$first/$file" ] && diff -rq "$first/$file" "$second/$file" >/dev/null; then
    echo "same bytes: $file/ ($(find "$first/$file" -type f | wc -l) files)"
  elif [ -f "$first/$file" ] && cmp -s "$first/$file" "$second/$file"; then
    echo "same bytes: $file ($(stat -c %s "$first/$file") bytes)"
  else
    echo "FAILED: $file differs between the two builds"; failures=$((failures + 1))
  fi
done
[ "$(ls "$first")" = "$(ls "$second")" ] || { echo "FAILED: the two dist/ hold other files"; failures=$((failures + 1)); }
pe_header=$(od -An -tu4 -j60 -N4 "$first/gen_quindle.dll" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe_header + 8)) -N4 "$first/gen_quindle.dll" | tr -d ' ')
[ "$stamp" = "$commit_time" ] || { echo "FAILED: PE time stamp $stamp, commit time $commit_time"; failures=$((failures + 1)); }
# The file time goes down to an even second (release/package.sh).
[ "$(stat -c %Y "$first/gen_quindle.dll")" = "$((commit_time / 2 * 2))" ] ||
  { echo "FAILED: the DLL's file time is not the commit's"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then echo "Not reproducible: $failures checks failed (builds in $work)"; exit 1; fi
echo "Reproducible: two clones built $(( $(date +%s) - start )) s in all give the same release, dated $(TZ=UTC date -d "@$commit_time")"
[ $# -ge 1 ] || rm -rf "$work"
