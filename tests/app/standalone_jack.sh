#!/usr/bin/env bash
# Runs the standalone instrument on a JACK server with the dummy backend (no sound card needed):
# its output ports must appear, be connected, and run for a few seconds; then it quits cleanly.
set -u
if [ -z "${VELK_UNDER_XVFB:-}" ]; then
    export VELK_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

app="$1"
export HOME="$(mktemp -d)"
export JACK_DEFAULT_SERVER="velk-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$HOME"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 512 > "$HOME/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || { echo "jackd did not start"; cat "$HOME/jackd.log"; exit 1; }

"$app" > "$HOME/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 1 100); do jack_lsp | grep -q "VELK MORVAST:out_1" && break; sleep 0.1; done
if ! jack_lsp -c | grep -A1 "^VELK MORVAST:out_1" | grep -q "system:playback"; then
    echo "the instrument's output is not on the JACK graph"; jack_lsp -c; cat "$HOME/app.log"; exit 1
fi

# Capture its output for two seconds: the client's process callback must be running.
jack_rec -f "$HOME/out.wav" -d 2 "VELK MORVAST:out_1" "VELK MORVAST:out_2" > "$HOME/rec.log" 2>&1
size=$(stat -c %s "$HOME/out.wav" 2>/dev/null || echo 0)
if [ "$size" -lt 100000 ]; then echo "nothing captured from the instrument ($size bytes)"; cat "$HOME/rec.log"; exit 1; fi

kill -INT "$app_pid"
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "the app did not quit"; exit 1; fi
wait "$app_pid"; rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$HOME/app.log"; exit 1; }
echo "the standalone ran on JACK ($size bytes captured) and quit cleanly"
