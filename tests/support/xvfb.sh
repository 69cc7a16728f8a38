#!/usr/bin/env bash
# The tests' virtual display: "start <file> [openbox]" starts one X server for the whole ctest run and
# writes its display name into <file>, with the openbox window manager on it when asked; "stop <file>"
# ends both. Used as a ctest fixture.
set -u
file="$2"
stop() {
    [ -f "$file.wm.pid" ] && kill "$(cat "$file.wm.pid")" 2>/dev/null
    [ -f "$file.wm.home" ] && rm -rf "$(cat "$file.wm.home")"
    [ -f "$file.pid" ] && kill "$(cat "$file.pid")" 2>/dev/null
    rm -f "$file" "$file.pid" "$file.wm.pid" "$file.wm.home"
}
case "$1" in
start)
    # A display an earlier start left ends first: `ctest --repeat` runs every start before any stop.
    stop
    fd_file="$(mktemp)"
    setsid Xvfb -displayfd 3 -screen 0 2200x1400x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 </dev/null &
    echo $! > "$file.pid"
    for _ in $(seq 1 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then echo "Xvfb did not start"; exit 1; fi
    display=":$(tr -d '[:space:]' < "$fd_file")"
    rm -f "$fd_file"
    if [ "${3:-}" = openbox ]; then
        if ! command -v openbox > /dev/null; then
            echo "no openbox: the tests that need a window manager will skip"
        else
            # Its own HOME: the window manager reads its default settings and writes nothing of the user's.
            wm_home="$(mktemp -d)"
            HOME="$wm_home" DISPLAY="$display" setsid openbox --sm-disable >/dev/null 2>&1 </dev/null &
            echo $! > "$file.wm.pid"
            echo "$wm_home" > "$file.wm.home"
            # Ready once it has named its check window on the root.
            for _ in $(seq 1 100); do
                DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
                sleep 0.1
            done
        fi
    fi
    echo "$display" > "$file"
    echo "virtual display $display"
    ;;
stop)
    stop
    ;;
esac
exit 0
