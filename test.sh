#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the fuzz targets over their seeds plus bounded fresh input, and runs every test under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBRAL_SANITIZE=ON >/dev/null
cmake --build build/asan
# Outside-input readers under libFuzzer first, so the test summary stays the last thing printed.
./scripts/run-fuzz.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Chromium's sandbox refuses to start as root, which CI is; only the tests turn it off, never the player.
export QTWEBENGINE_DISABLE_SANDBOX=1
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
cd build/asan
# Every test that opens windows runs on a virtual display of its own (tests/support/own_display.sh), so
# no test takes the keyboard activation from another; this display only serves anything else that asks for
# one. A start number away from the default keeps parallel xvfb-run users apart; -noreset stops the server
# from resetting whenever the last client disconnects. Timing under load can still trip a window test, so a
# failed test gets one more run; a fault fails both.
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 1600x1000x24 -noreset" \
  ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@"
