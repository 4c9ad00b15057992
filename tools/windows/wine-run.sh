#!/bin/sh
# Runs a Windows program under Wine in the build folder's own prefix, with
# no display and no desktop integration. Used by ctest as the emulator of
# the cross build; tools/windows/wine-session.sh starts and stops the
# prefix's server around a test run.
# usage: wine-run.sh PROGRAM.exe [ARGS...]   (ZEL_WINE_PREFIX names the prefix)
set -e
: "${ZEL_WINE_PREFIX:?ZEL_WINE_PREFIX names the Wine prefix}"
export WINEPREFIX="$ZEL_WINE_PREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
