#!/usr/bin/env bash
# Runs a test program on the tests' virtual display when one is up (see xvfb.sh) and no display is set.
# A test may name another display's file in VELK_DISPLAY_FILE (the focus tests' own display).
file="${VELK_DISPLAY_FILE:-$1}"
shift
if [ -z "${DISPLAY:-}" ] && [ -s "$file" ]; then
    export DISPLAY="$(cat "$file")"
fi
exec "$@"
