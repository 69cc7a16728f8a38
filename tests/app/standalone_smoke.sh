#!/usr/bin/env bash
# Starts the standalone instrument under a virtual X server, checks it opens its window, then asks it to
# quit with a signal (INT by default; TERM as a session or service manager sends) and checks it leaves
# cleanly and keeps its settings and its sound.
set -u
if [ -z "${VELK_UNDER_XVFB:-}" ]; then
    export VELK_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

app="$1"
seconds="${2:-4}"
signal="${3:-INT}"
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT

"$app" > "$HOME/app.log" 2>&1 &
pid=$!
# The window is waited for, up to a minute: on a loaded machine a sanitizer build can take far longer
# than usual to open it. Then the app runs on for the given seconds before it is asked to quit.
shown=
for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    if xwininfo -root -tree | grep -q "VELK MORVAST"; then shown=1; break; fi
    sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the app exited early"; cat "$HOME/app.log"; exit 1
fi
if [ -z "$shown" ]; then
    echo "no window named VELK MORVAST"; xwininfo -root -tree; exit 1
fi
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the app exited early"; cat "$HOME/app.log"; exit 1
fi
kill -"$signal" "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the app did not quit"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; rc=$?
cat "$HOME/app.log"
[ "$rc" -eq 0 ] || { echo "exit code $rc (the signal ended the app instead of a quit)"; exit 1; }
settings="$(find "$HOME" -name "*.settings" | head -n 1)"
[ -n "$settings" ] || { echo "no settings file written"; find "$HOME"; exit 1; }
# The wrapper's quit path stores the plug-in's state beside the audio set-up.
grep -q 'name="filterState"' "$settings" || { echo "the sound was not saved"; cat "$settings"; exit 1; }
echo "standalone showed its window and quit cleanly on SIG$signal, keeping its settings and sound"
