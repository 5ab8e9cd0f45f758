#!/usr/bin/env bash
# A display and a Wine server of their own for the window tests.
#   display.sh start DIR    start Xvfb on a free display, a Wine prefix DIR/prefix and its server
#   display.sh stop DIR     stop the server and the Xvfb started here (and nothing else)
# DIR/display holds the display number the tests use.
set -euo pipefail
action=$1
dir=$2
export WINEPREFIX=$dir/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

case $action in
start)
    mkdir -p "$dir"
    rm -f "$dir/display"
    # Xvfb picks a free display itself and writes its number when it is
    # ready; other test runs may have displays of their own.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$dir/display" ]; then
        echo "display.sh: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=:$(tr -d '\n' <"$dir/display")
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1 || true
    fi
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [ -f "$dir/xvfb.pid" ]; then
        pid=$(cat "$dir/xvfb.pid")
        # Only the Xvfb this script started, should the number be reused.
        if grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null; then
            kill "$pid" || true
        fi
        rm -f "$dir/xvfb.pid"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
