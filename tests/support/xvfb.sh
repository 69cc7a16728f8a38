#!/usr/bin/env bash
# The tests' virtual display: "start <file>" starts one X server for the whole ctest run and writes its
# display name into <file>; "stop <file>" ends it. Used as a ctest fixture.
set -u
file="$2"
case "$1" in
start)
    rm -f "$file" "$file.pid"
    fd_file="$(mktemp)"
    setsid Xvfb -displayfd 3 -screen 0 2200x1400x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 </dev/null &
    echo $! > "$file.pid"
    for _ in $(seq 1 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then echo "Xvfb did not start"; exit 1; fi
    echo ":$(tr -d '[:space:]' < "$fd_file")" > "$file"
    rm -f "$fd_file"
    echo "virtual display $(cat "$file")"
    ;;
stop)
    [ -f "$file.pid" ] && kill "$(cat "$file.pid")" 2>/dev/null
    rm -f "$file" "$file.pid"
    ;;
esac
exit 0
