#!/bin/sh
# Runs inside an X server (xvfb-run): starts the demonstration program, waits
# for its window, records the window's description and a screenshot, then
# presses the Close button and records the program's exit status.
#
# Usage: demo-window.sh PROGRAM OUTPUT-PREFIX [PICTURE]
# Writes OUTPUT-PREFIX.xwininfo, OUTPUT-PREFIX.xprop (the window's class),
# OUTPUT-PREFIX.png and OUTPUT-PREFIX.status
# ("exit N", or "killed" when the Close button could not be pressed).
set -u
program=$1
prefix=$2
shift 2

export QT_QPA_PLATFORM=xcb
# A first start: no settings remembered from an earlier run.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
# The server may still be starting on a loaded machine: wait until it answers
# (at most 10 seconds), so that the program does not end on a display it
# cannot reach yet.
i=0
until xwininfo -root >/dev/null 2>&1; do
    if [ $i -ge 100 ]; then
        echo "the X server did not answer" >&2
        exit 4
    fi
    sleep 0.1
    i=$((i + 1))
done
"$program" "$@" >"$prefix.log" 2>&1 &
pid=$!

id=""
i=0
while [ $i -lt 150 ]; do
    id=$(xwininfo -root -tree 2>/dev/null | grep 'TPictora component DEMO"' | head -n 1 | awk '{print $1}')
    [ -n "$id" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program ended before showing its window" >&2
        exit 3
    fi
    sleep 0.1
    i=$((i + 1))
done
if [ -z "$id" ]; then
    echo "no window appeared" >&2
    kill "$pid"
    exit 3
fi

# Let the window finish painting (and load a picture given to it): wait until
# two captures half a second apart are the same, for at most 20 seconds.
previous=""
i=0
while [ $i -lt 40 ]; do
    sleep 0.5
    current=$(import -window "$id" rgb:- 2>/dev/null | cksum)
    [ $i -ge 2 ] && [ "$current" = "$previous" ] && break
    previous=$current
    i=$((i + 1))
done
xwininfo -id "$id" >"$prefix.xwininfo"
xprop -id "$id" WM_CLASS >"$prefix.xprop"
import -window "$id" "$prefix.png"

if command -v xdotool >/dev/null 2>&1; then
    # The Close button's centre: (437, 304) in the content, which starts
    # below the menu bar and ends above the 20-pixel status line (the content
    # is 340 pixels high).
    height=$(sed -n 's/^ *Height: *//p' "$prefix.xwininfo")
    y=$((height - 20 - 340 + 304))
    xdotool mousemove --window "$id" 437 "$y" click 1
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid"
        echo "killed" >"$prefix.status"
    else
        wait "$pid"
        echo "exit $?" >"$prefix.status"
    fi
else
    kill "$pid"
    wait "$pid"
    echo "killed" >"$prefix.status"
fi
exit 0
