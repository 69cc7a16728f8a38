#!/usr/bin/env bash
# Runs a test program on the tests' virtual display when one is up (see xvfb.sh) and no display is set.
file="$1"
shift
if [ -z "${DISPLAY:-}" ] && [ -s "$file" ]; then
    export DISPLAY="$(cat "$file")"
fi
exec "$@"
