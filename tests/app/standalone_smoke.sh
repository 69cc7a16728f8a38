#!/usr/bin/env bash
# Starts the standalone instrument under a virtual X server, checks it opens its window,
# then asks it to quit and checks it leaves cleanly.
set -u
if [ -z "${VELK_UNDER_XVFB:-}" ]; then
    export VELK_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

app="$1"
seconds="${2:-4}"
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT

"$app" > "$HOME/app.log" 2>&1 &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the app exited early"; cat "$HOME/app.log"; exit 1
fi
if ! xwininfo -root -tree | grep -q "VELK MORVAST"; then
    echo "no window named VELK MORVAST"; xwininfo -root -tree; exit 1
fi
kill -INT "$pid"   # the framework quits its message loop on an interrupt
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the app did not quit"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; rc=$?
cat "$HOME/app.log"
[ "$rc" -eq 0 ] || { echo "exit code $rc"; exit 1; }
# The wrapper keeps its settings between runs.
find "$HOME" -name "*.settings" | grep -q . || { echo "no settings file written"; find "$HOME"; exit 1; }
echo "standalone started, showed its window and quit cleanly"
