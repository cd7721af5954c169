#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the fuzz targets over their seeds plus bounded fresh input, and runs every test under a virtual display.
# Arguments go to ctest; -R also selects single test cases by name (Suite.Case).
set -euo pipefail
cd "$(dirname "$0")"
# Each step reports its wall time and the CPU time of everything it ran.
TIMEFORMAT='%R s wall, %U s user, %S s system'
# The code generators and the linker spend nearly half their time in page faults; malloc on huge pages
# halves that. Programs built with the sanitizers bring their own allocator and ignore it.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
step() {
  echo "== $1"
  shift
  time "$@"
}
step "install" ./scripts/install-deps.sh
# Line tables are all a sanitizer report needs: objects a quarter smaller, compiles an eighth quicker. Configure
# a build folder of your own without -g1 to step through locals in a debugger.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBRAL_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
step "build" cmake --build build/asan
# Outside-input readers under libFuzzer first, so the test summary stays the last thing printed.
step "fuzz" ./scripts/run-fuzz.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Chromium's sandbox refuses to start as root, which CI is; only the tests turn it off, never the player.
export QTWEBENGINE_DISABLE_SANDBOX=1
report="$PWD/tests/support/ctest_report.py"
# One software-rendering shader cache for the run's test processes (see tests/support/test_process.sh).
export NIMBRAL_MESA_SHADER_CACHE="$PWD/build/asan/test-shader-cache"
rm -rf "$NIMBRAL_MESA_SHADER_CACHE"
cd build/asan

# A test program runs its cases in a few shard processes. A -R pattern also lists every case as a test of its
# own name; when the pattern names cases, the shards stay out, so no case runs twice.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [[ ${args[i]} == -R || ${args[i]} == --tests-regex ]] && ((i + 1 < ${#args[@]})); then
    export NIMBRAL_TEST_CASES=1
    if ctest -N -L '^case$' -R "${args[i + 1]}" | grep -q '^ *Test *#'; then args+=(-LE '^shard$'); fi
  fi
done

# Every test process gets its own display and folders (tests/support/test_process.sh); this display only serves
# anything else that asks for one. A start number away from the default keeps parallel xvfb-run users apart;
# -noreset stops the server from resetting whenever the last client disconnects. A failed test gets one more
# run, and the report names every test that needed it.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
echo "== tests"
time xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 1600x1000x24 -noreset" \
  ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "${args[@]}" 2>&1 | tee "$log" || status=$?
python3 -B "$report" "$log"
exit "$status"
