#!/usr/bin/env bash
# One persistent wineserver for a test run, in a private prefix.
#   wine-server.sh start PREFIX      create the prefix if needed, start the server
#   wine-server.sh stop PREFIX       stop it
#   wine-server.sh run PREFIX PROG [ARGS...]   run a Windows program there
set -euo pipefail
action=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32 # a 32-bit prefix: the programs are 32-bit
unset DISPLAY

case $action in
start)
    mkdir -p "$WINEPREFIX"
    wineserver -p
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
    fi
    ;;
stop)
    wineserver -k || true
    ;;
run)
    exec wine "$@"
    ;;
*)
    echo "usage: $0 start|stop|run PREFIX [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
