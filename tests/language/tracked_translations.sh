#!/usr/bin/env bash
# Fails while the build leaves out a translation that git tracks, naming it
# and printing why: the release would go out without it. One of a
# translator's own, which git does not track, the configuration reports
# and this test leaves alone (the suite judges what is committed).
#   tracked_translations.sh REFUSED
# REFUSED is the list the configuration writes (lang/CMakeLists.txt): a line
# "lang/<file> tracked" or "lang/<file> untracked" per translation left out,
# each followed by its refusal, indented.
set -u
source "$(dirname "$0")/../support/checks.sh"
refused=$1
check "the list of translations left out" yes "$([ -f "$refused" ] && echo yes)"
left=$(sed -n 's/^\(lang\/[^ ]*\) tracked$/\1/p' "$refused" | tr '\n' ' ' | sed 's/ $//')
[ -z "$left" ] || cat "$refused"
check "tracked translations left out of the build" "" "$left"
finish
