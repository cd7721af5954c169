#!/usr/bin/env bash
# Installs what is missing, builds the release player and starts it; arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRAL_BUILD_TESTS=OFF -DNIMBRAL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target darezazuruvo
exec ./build/release/darezazuruvo "$@"
