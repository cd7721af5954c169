#!/usr/bin/env bash
# Installs what is missing, builds the release player and starts it; arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRAL_BUILD_TESTS=OFF -DNIMBRAL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target darezazuruvo
# A large playlist's records grow the heap page by page, and where the kernel gives transparent huge pages only
# when asked, each page was a fault of its own: a third of a 1,000,000-entry import. glibc reads this only from
# the environment at start; a setting already given is kept.
case "${GLIBC_TUNABLES:-}" in
  *glibc.malloc.hugetlb*) ;;
  *) export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" ;;
esac
exec ./build/release/darezazuruvo "$@"
