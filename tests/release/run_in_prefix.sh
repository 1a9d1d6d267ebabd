#!/usr/bin/env bash
# Runs a GoogleTest program in a Wine prefix of its own, made once and kept
# in the build tree, inside a Wine session of that prefix (host/wine.sh);
# it passes on the program's own report (tools/gtestrun).
#   run_in_prefix.sh PREFIX HOLDER_EXE PROGRAM [ARGS...]
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 holder=$2
shift 2
source "$root/host/wine.sh"
wine_env "$prefix"
wine_prefix_prepare null >/dev/null
wine_session_begin "$holder"
"$root/tools/gtestrun" "$@"
status=$?
# The installer's tests make folders unwritable (chattr +i) for a moment and
# undo it themselves; after a crash this does, or the folders could never go.
chattr -R -i "$WINEPREFIX"/drive_c/users/*/Temp/quindle-* 2>/dev/null
wine_session_end
exit "$status"
