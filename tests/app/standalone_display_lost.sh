#!/usr/bin/env bash
# The standalone's X display goes away (the X server ends, a forwarded display drops): Xlib ends the
# process on the spot, with no quit of the application. The session file is written first, with the sound.
set -u
app="$1"
export HOME="$(mktemp -d)"
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$HOME"' EXIT
session="$HOME/.config/VELK MORVAST.settings"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$HOME/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$HOME/display" ] && break; sleep 0.1; done
[ -s "$HOME/display" ] || { echo "no X server"; exit 1; }
export DISPLAY=":$(head -n 1 "$HOME/display")"

"$app" > "$HOME/app.log" 2>&1 &
pid=$!
shown=
for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    if xwininfo -root -tree 2>/dev/null | grep -q "VELK MORVAST"; then shown=1; break; fi
    sleep 0.1
done
[ -n "$shown" ] || { echo "no window named VELK MORVAST"; kill -KILL "$pid" 2>/dev/null; cat "$HOME/app.log"; exit 1; }
# The start is over once the first session is written (a few seconds after the window shows); then the
# session is taken away, so only a write as the display goes can bring it back.
for _ in $(seq 1 600); do [ -f "$session" ] && break; sleep 0.1; done
[ -f "$session" ] || { echo "the app never wrote its session"; kill -KILL "$pid" 2>/dev/null; cat "$HOME/app.log"; exit 1; }
sleep 1
rm -f "$session"

kill -TERM "$xvfb"; wait "$xvfb" 2>/dev/null; xvfb=
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the app outlived its display"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; echo "the app ended with exit code $? when its display went"
[ -f "$session" ] || { echo "no session written"; cat "$HOME/app.log"; ls -la "$HOME/.config"; exit 1; }
grep -q 'name="filterState"' "$session" || { echo "the sound was not saved"; cat "$session"; exit 1; }
echo "the session was written, with the sound, as the display went"
