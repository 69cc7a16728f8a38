#!/usr/bin/env bash
# The standalone's session file (~/.config/VELK MORVAST.settings) against what a real disk and a real
# user's folder can hold: a FIFO or a file nested 200,000 levels deep in its place still lets the window
# open (the damaged file kept aside), and a disk too full for the whole file (a file-size limit stands in
# for it) keeps the old session, byte for byte, for the next start.
set -u
if [ -z "${VELK_UNDER_XVFB:-}" ]; then
    export VELK_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

app="$1"
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
session="$HOME/.config/VELK MORVAST.settings"
mkdir -p "$HOME/.config"

# Starts the app, waits for its window (up to a minute under the sanitizers), asks it to quit with SIGTERM
# and checks that it leaves cleanly within ten seconds. Extra arguments run before the app (a limit).
run_once() {
    ( "$@"; exec "$app" ) > "$HOME/app.log" 2>&1 &
    local pid=$! shown=
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        if xwininfo -root -tree | grep -q "VELK MORVAST"; then shown=1; break; fi
        sleep 0.1
    done
    if [ -z "$shown" ]; then
        echo "no window named VELK MORVAST"; kill -KILL "$pid" 2>/dev/null; cat "$HOME/app.log"; return 1
    fi
    sleep 1
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "the app did not quit"; kill -KILL "$pid"; return 1; fi
    wait "$pid" || { echo "exit code $? on quitting"; cat "$HOME/app.log"; return 1; }
}
no_limit() { :; }

# A FIFO in the session's place: the window opens and the app quits; the FIFO is never replaced.
mkfifo "$session"
run_once no_limit || { echo "with a FIFO as the session file"; exit 1; }
# A save replaces only a regular file: the FIFO is left as it was (NOT SAVED), never read or written.
[ -p "$session" ] || { echo "the FIFO was replaced by the session"; exit 1; }
rm -f "$session"

# Nested far too deep: the defaults, and the file kept aside before it is replaced.
python3 -c 'import sys; n=200000; sys.stdout.write("<PROPERTIES>" + "<VALUE>"*n + "</VALUE>"*n + "</PROPERTIES>")' > "$session"
cp "$session" "$HOME/nested"
run_once no_limit || { echo "with a session nested 200,000 levels"; exit 1; }
cmp -s "$HOME/nested" "$HOME/.config/VELK MORVAST.damaged.settings" || { echo "the nested file was not kept aside"; ls -la "$HOME/.config"; exit 1; }
grep -q 'name="filterState"' "$session" || { echo "no session written after the nested file"; exit 1; }

# A disk too full for the whole file: the session lacks its audio set-up, which the app stores again, so
# it has a larger file to write; every write it makes is cut short below the old file's size (SIGXFSZ
# ignored, so the write fails as on a full disk instead of killing the app).
python3 - "$session" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
text, n = re.subn(r'\s*<VALUE name="audioSetup"(?:[^>]*/>|.*?</VALUE>)', "", text, flags=re.S)
assert n == 1, "no audio set-up in the session"
open(path, "w", encoding="utf-8").write(text)
PY
cp "$session" "$HOME/before" && echo "before: $(stat -c %s "$session") bytes"
blocks=$(( $(stat -c %s "$session") / 1024 ))   # bash counts the limit in kilobytes
limit() { trap '' XFSZ; ulimit -f "$blocks"; }
run_once limit || { echo "with a nearly full disk"; exit 1; }
cmp -s "$HOME/before" "$session" || { echo "the old session was not kept whole"; ls -la "$HOME/.config"; diff "$HOME/before" "$session" | head -20; cat "$HOME/app.log"; exit 1; }
echo "the session file survived a FIFO, a 200,000-level file and a nearly full disk"
