#!/bin/sh
# Starts or stops the Wine prefix that the Windows tests run in.
#   wine-session.sh start PREFIX   a fresh prefix, its server kept running
#   wine-session.sh stop PREFIX    ends that prefix's server and programs
# A kept server lets each test process start in a tenth of a second.
set -e
# The server and the prefix's own programs with the address space laid out
# the same each time, as wine-run.sh runs the tests (see there why).
if [ -z "$ZEL_WINE_FIXED_LAYOUT" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  ZEL_WINE_FIXED_LAYOUT=1 exec setarch "$(uname -m)" -R sh "$0" "$@"
fi
command=$1
prefix=$2
[ -n "$prefix" ] || { echo "usage: wine-session.sh start|stop PREFIX" >&2; exit 2; }
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case "$command" in
  start)
    if [ -d "$prefix" ]; then
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
      rm -rf "$prefix"
    fi
    mkdir -p "$prefix"
    # The server first, kept running: the prefix's set-up and every test
    # process after it connect to this one.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i >/dev/null 2>&1
    # Windows without a display: the null graphics driver, so that dialogs
    # (the merge command's save dialog, which the host answers) are made.
    # The set-up's own desktop started without it: the server is started
    # again, so that the desktop below is the first one.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p </dev/null >/dev/null 2>&1
    # The desktop process, kept for the session too: otherwise each program
    # that draws starts one and waits seconds for it, and the one it starts
    # holds the program's output open after the program ends.
    wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    ;;
  *)
    echo "usage: wine-session.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
