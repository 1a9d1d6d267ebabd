# The project's Wine environment, in one place. Sourced (not run) by build.sh,
# tools/winerun, the screenshot and the real key-press test:
#
#   wine_env [PREFIX]        exports WINEPREFIX (default build/wineprefix) and the rest
#   wine_prefix_prepare null|x11
#                            makes the prefix once: null draws nothing and needs
#                            no screen; x11 draws on $DISPLAY for pictures and keys
#   wine_session_begin HOLDER_EXE / wine_session_end
#                            one Wine server for a whole run of many programs
#
# Why a session: the first Wine process of a prefix starts the server and its
# helper processes (services, the desktop), and they inherit that process's
# output. Under CTest that output is a test's pipe, and CTest waits for it to
# close as long as the helpers live. Without a running server every program
# also waits for the server to linger out when it ends. So a run starts the
# server itself and then the session holder (host/session_holder.cpp) with its
# output on /dev/null: it starts the helpers and keeps the shared desktop open
# (a desktop nobody uses closes, and its helper would start again from the
# next test).
# The last run of the prefix stops the server, and the holder with it.

wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

wine_env() {
  export WINEPREFIX=${1:-${WINEPREFIX:-$wine_root/build/wineprefix}}
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  # No .NET or HTML engine to install, no menu entries on the host.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
}

wine_prefix_prepare() {
  local driver=$1 marker=$WINEPREFIX/.quindle-prefix-$1-3
  [ -f "$marker" ] && return 0
  echo "Preparing the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i </dev/null >/dev/null 2>&1 || true; wineserver -w; }
  if [ "$driver" = null ]; then
    # Headless: windows exist, hot keys and timers work, nothing is drawn.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  else
    # No window manager runs: Wine draws the caption and frame itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    # The caption's buttons are glyphs of the Marlett font, which a new prefix
    # lacks: without it the close box shows an "r" (Debian: fonts-wine).
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
  fi
  # The dialog font "MS Shell Dlg" is Tahoma, as on Windows (the prefix's
  # FontSubstitutes). The prefix has no Tahoma: DejaVu Sans stands in for it,
  # as Wine picks it on its own, here by name, so that another font on the
  # machine cannot change the pictures (Debian: fonts-dejavu-core). Windows
  # shows Japanese in it through the fonts linked to Tahoma
  # (FontLink\SystemLink, MSGOTHIC.TTC,MS UI Gothic first); here IPAPGothic
  # (fonts-ipafont-gothic) stands in for MS UI Gothic, linked to the stand-in
  # and to its bold face, which Wine links by its full name.
  local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion' face
  wine reg add "$fonts\FontSubstitutes" /v Tahoma /d "DejaVu Sans" /f </dev/null >/dev/null 2>&1
  for face in "DejaVu Sans" "DejaVu Sans Bold"; do
    wine reg add "$fonts\FontLink\SystemLink" /v "$face" /t REG_MULTI_SZ /d "ipagp.ttf,IPAPGothic" /f \
      </dev/null >/dev/null 2>&1
  done
  # A fault ends the program at once, its exception's code its exit code: no
  # debugger starts. Wine's own (winedbg --auto) prints a report and then ends
  # the program from its own process, and a program ended by another process
  # leaves wine's status 0, so a crash would read as a success.
  local debugger='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  wine reg add "$debugger" /v Debugger /d '' /f </dev/null >/dev/null 2>&1
  wine reg add "$debugger" /v Auto /d 1 /f </dev/null >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$marker"
}

# Runs of the same prefix (two commands in one clone) share its server: each
# run leaves its process id in the prefix while it lasts, the first one starts
# the server and the last one stops it. Clones have prefixes of their own. The
# lock is only held while a run looks at the others, and nothing started
# under it keeps it: the server would otherwise hold it for good.
wine_session_begin() {
  local holder=$1
  mkdir -p "$WINEPREFIX/.quindle-sessions"
  (
    flock -x 9
    if [ -z "$(wine_other_sessions)" ]; then
      # No other run: a server still lingering from an earlier program goes
      # first, so that the helpers start here with their output on /dev/null.
      wineserver -k >/dev/null 2>&1 || true
      wineserver -w || true
      wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
      local ready=$WINEPREFIX/.quindle-sessions/ready tries
      rm -f "$ready"
      (wine "$holder" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 9>&- &)
      for tries in $(seq 300); do [ -f "$ready" ] && break; sleep 0.1; done
    fi
    touch "$WINEPREFIX/.quindle-sessions/$$"
  ) 9>>"$WINEPREFIX/.quindle-sessions/lock"
  wine_session_open=1
}

wine_session_end() {
  [ -n "${wine_session_open:-}" ] || return 0
  unset wine_session_open
  (
    flock -x 9
    rm -f "$WINEPREFIX/.quindle-sessions/$$"
    if [ -z "$(wine_other_sessions)" ]; then
      wineserver -k >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>>"$WINEPREFIX/.quindle-sessions/lock"
}

# The process ids of the other runs that still live; files of runs that died
# without ending their session are removed.
wine_other_sessions() {
  local file pid
  for file in "$WINEPREFIX"/.quindle-sessions/[0-9]*; do
    [ -e "$file" ] || continue
    pid=${file##*/}
    [ "$pid" = "$$" ] && continue
    if kill -0 "$pid" 2>/dev/null; then echo "$pid"; else rm -f "$file"; fi
  done
}
