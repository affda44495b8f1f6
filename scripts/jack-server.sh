#!/usr/bin/env bash
# Starts a JACK server with the dummy driver (no sound card) for the end-to-end tests and prints
# its process id; the tests find it through QZ_JACK_SERVER. Usage: scripts/jack-server.sh <name>
set -euo pipefail
name="$1"
command -v jackd >/dev/null || { echo "jackd is not installed" >&2; exit 1; }
# Killed servers leave their entries in JACK's small shared registry; with no server running,
# every entry is stale, and a full registry refuses new servers.
if ! pgrep -x jackd >/dev/null; then
    find /dev/shm -maxdepth 1 -type f -name 'jack*' -user "$(id -u)" -delete 2>/dev/null || true
fi
JACK_DEFAULT_SERVER="$name" JACK_NO_AUDIO_RESERVATION=1 \
    jackd --no-realtime -d dummy -r 48000 -p 512 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 50); do
    if JACK_DEFAULT_SERVER="$name" JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; then
        echo "$pid"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill "$pid" 2>/dev/null || true
echo "the JACK server did not start" >&2
exit 1
