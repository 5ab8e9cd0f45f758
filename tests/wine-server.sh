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
    # Nothing started here may keep the test's output open, or the test
    # never ends: the server lives on after it.
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true # already running is fine
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1 || true
    fi
    # The first program of a server session starts Wine's own services;
    # programs that start while that is under way sometimes never run. One
    # program run to the end first makes the parallel test runs safe.
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
run)
    exec wine "$@"
    ;;
*)
    echo "usage: $0 start|stop|run PREFIX [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
