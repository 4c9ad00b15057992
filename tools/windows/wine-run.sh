#!/bin/sh
# Runs a Windows program under Wine in the build folder's own prefix, with
# no display and no desktop integration. Used by ctest as the emulator of
# the cross build; tools/windows/wine-session.sh starts and stops the
# prefix's server around a test run.
# usage: wine-run.sh PROGRAM.exe [ARGS...]   (ZEL_WINE_PREFIX names the prefix)
#
# Debian's Wine has no preloader to keep the fixed addresses that Wine
# needs free before the loader runs; with the address space laid out at
# random, its heap now and then (about one start in several thousand)
# covers the shared user data at 0x7ffe0000, and the program ends with
# status 1 before it starts, silently under WINEDEBUG=-all. The program
# runs with the layout fixed instead (setarch -R), which the processes it
# starts inherit.
set -e
: "${ZEL_WINE_PREFIX:?ZEL_WINE_PREFIX names the Wine prefix}"
export WINEPREFIX="$ZEL_WINE_PREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Where the machine refuses that personality (some container sandboxes do),
# the program runs as it is.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R wine "$@"
fi
exec wine "$@"
