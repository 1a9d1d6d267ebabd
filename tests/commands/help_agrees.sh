#!/usr/bin/env bash
# build.sh's help, its commands and the documents agree: every command that
# `./build.sh --help` names is one that build.sh runs and one that README.md
# describes, and every command that README.md, docs/translating.md and
# .ci/run use is in the help. Without a command build.sh prints the same help
# and fails; with one it does not know it says so and fails.
#   help_agrees.sh ROOT
set -u
export LC_ALL=C
root=$1
source "$root/tests/support/checks.sh"
words() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }

help=$("$root/build.sh" --help)
check "--help exits 0" 0 $?
helped=$(sed -n 's/^  \.\/build\.sh \([a-z-]*\).*/\1/p' <<<"$help" | words)
check "commands in the help" "--help bench build demo dist fuzz lang lngcheck pot screenshot soak test" "$helped"

# The branches of build.sh's `case "$cmd"`, each alternative a word.
branches=$(sed -n '/^case "\$cmd" in$/,/^esac$/s/^  \([a-z|-]*\))[ ].*/\1/p' "$root/build.sh" | tr '|' ' ' | words)
check "commands build.sh runs" "$helped" "$(tr ' ' '\n' <<<"$branches" | grep -vx -- -h | words)"

documented() { grep -oh '\./build\.sh [a-z-]*' "$@" | sed 's/^\.\/build\.sh //' | words; }
check "commands README.md describes" "$helped" "$(documented "$root/README.md")"
for document in docs/translating.md .ci/run; do
  extra=$(comm -23 <(documented "$root/$document" | tr ' ' '\n') <(tr ' ' '\n' <<<"$helped") | words)
  check "commands $document uses that the help lacks" "" "$extra"
done

"$root/build.sh" >/dev/null 2>&1
check "no command exits" 2 $?
check "no command prints the help" "$help" "$("$root/build.sh" 2>/dev/null)"
unknown=$("$root/build.sh" frobnicate 2>&1 >/dev/null)
check "an unknown command exits" 2 $?
check "an unknown command is named, then the help" "build.sh: no command frobnicate
$help" "$unknown"

finish
