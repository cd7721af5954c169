#!/usr/bin/env bash
# Runs one test process with folders of its own, and with --display on a virtual display of its own.
#   test_process.sh [--display] command [arguments...]
# Processes running side by side share nothing written at run time: each gets fresh cache, config, data and
# runtime folders (a shader cache read half-written by a neighbour fails its render), and programs sharing a
# display would take the keyboard activation from each other's windows.
set -u
want_display=0
if [[ ${1:-} == --display ]]; then
  want_display=1
  shift
fi
private="$(mktemp -d "${TMPDIR:-/tmp}/nimbral-test.XXXXXX")"
mkdir -p "$private"/{cache,config,data,runtime}
chmod 0700 "$private/runtime"
export XDG_CACHE_HOME="$private/cache" XDG_CONFIG_HOME="$private/config" XDG_DATA_HOME="$private/data"
export XDG_RUNTIME_DIR="$private/runtime"
# No session bus: without an address libdbus forks to launch one from a Qt thread, and a child forked while another
# thread holds the sanitizer's allocator lock waits for ever, with the test process waiting on it. A bus address
# that is not there fails at once.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$private/runtime/no-session-bus"
# Software rendering compiles every shader a window draws with; test.sh names one cache for a whole run. Mesa
# writes each entry to a locked temporary file, renames it into place and checks it on reading, so processes
# may share its cache, unlike Qt's own.
if [[ -n ${NIMBRAL_MESA_SHADER_CACHE:-} ]]; then
  export MESA_SHADER_CACHE_DIR="$NIMBRAL_MESA_SHADER_CACHE"
fi
server=""
ready="$private/display"
stop() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$private"
}
trap 'stop; exit 143' TERM INT

if ((want_display)) && command -v Xvfb >/dev/null 2>&1; then
  # The server picks a free display number itself and writes it once it accepts connections.
  # Its output goes nowhere: a server left holding ctest's pipe would keep ctest waiting for ever. It also
  # ends with this script, however the script ends.
  : >"$ready"
  setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  server=$!
  display=""
  for _ in $(seq 1 2000); do
    # read succeeds only on a whole line, so a half-written number is never taken.
    read -r line <"$ready" && display="$line" && break
    if ! kill -0 "$server" 2>/dev/null; then
      echo "test_process: Xvfb did not start" >&2
      server=""
      stop
      exit 1
    fi
    sleep 0.01
  done
  if [[ -z $display ]]; then
    echo "test_process: Xvfb gave no display number" >&2
    stop
    exit 1
  fi
  export DISPLAY=":$display"
fi
"$@"
status=$?
stop
exit "$status"
