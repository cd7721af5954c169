#!/usr/bin/env bash
# Runs one test program on a virtual display of its own. Programs sharing a display take the keyboard
# activation from each other's windows, and a window that loses it stops receiving keys mid-test.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
ready="$(mktemp)"
# The server picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
stop_server() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"; }
trap 'stop_server; exit 143' TERM INT
display=""
for _ in $(seq 1 2000); do
  # read succeeds only on a whole line, so a half-written number is never taken.
  read -r line <"$ready" && display="$line" && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own_display: Xvfb did not start" >&2
    rm -f "$ready"
    exit 1
  fi
  sleep 0.01
done
if [[ -z "$display" ]]; then
  echo "own_display: Xvfb gave no display number" >&2
  stop_server
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
stop_server
exit "$status"
