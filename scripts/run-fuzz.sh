#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz, then
# runs each target over its seed corpus plus a bounded number of fresh inputs. Any crash, hang, leak or
# broken invariant fails the step; the input is kept under build/fuzz/findings/.
#
#   FUZZ_RUNS   fresh inputs for every target (default: per target, about half a minute of work each on an
#               8-core machine, scaled by the core count so the step takes about as long on fewer cores)
#   FUZZ_SECONDS  the most any one target runs, its seeds included (default 90)
#   FUZZ_JOBS   targets run at once (default: the number of cores)
#   FUZZ_SEED   random seed of the fresh inputs (default 1, so a run can be repeated)
#   Arguments   target names to run only those (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

cores="$(nproc)"
jobs="${FUZZ_JOBS:-$cores}"
seconds="${FUZZ_SECONDS:-90}"
seed="${FUZZ_SEED:-1}"
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBRAL_BUILD_FUZZ=ON \
  -DNIMBRAL_BUILD_TESTS=OFF -DNIMBRAL_BUILD_BENCH=OFF -DNIMBRAL_SANITIZE=OFF >/dev/null
cmake --build "$build" --target fuzz_targets

# Per target: dictionary, longest input (guides and playlists need room for many entries) and fresh inputs.
declare -A dictionary=(
  [m3u_parser_fuzz]=m3u [m3u_entry_rules_fuzz]=m3u [xmltv_parser_fuzz]=xmltv
  [epg_timestamp_parser_fuzz]=epg_timestamp [uri_fuzz]=uri [url_sanitizer_fuzz]=url_sanitizer
  [xtream_library_builder_fuzz]=json [imdb_cast_photo_matching_fuzz]=json [xtream_details_parser_fuzz]=json
  [xtream_short_guide_fuzz]=json
)
declare -A max_len=(
  [m3u_parser_fuzz]=16384 [xmltv_parser_fuzz]=32768 [xtream_library_builder_fuzz]=16384
  [xtream_details_parser_fuzz]=16384 [xtream_short_guide_fuzz]=16384 [imdb_cast_photo_matching_fuzz]=16384
)
declare -A fresh_runs=(
  [epg_timestamp_parser_fuzz]=300000 [m3u_entry_rules_fuzz]=150000 [uri_fuzz]=100000 [url_sanitizer_fuzz]=80000
  [imdb_cast_photo_matching_fuzz]=60000 [m3u_parser_fuzz]=20000 [xtream_library_builder_fuzz]=20000
  [xmltv_parser_fuzz]=5000 [xtream_details_parser_fuzz]=25000 [xtream_short_guide_fuzz]=80000
)

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/findings" "$build/logs"

run_target() {
  local target=$1 dict=$2 len=$3 runs=$4
  local seeds="tests/fuzz/corpus/${target%_fuzz}"
  # A fresh working corpus each time, so a local run does what CI does.
  local found="$build/corpus/$target"
  rm -rf "$found" && mkdir -p "$found"
  local options=(-runs="$runs" -max_total_time="$seconds" -seed="$seed" -max_len="$len" -timeout=10 -rss_limit_mb=2048
                 -artifact_prefix="$build/findings/$target-" -print_final_stats=1)
  [[ $dict != - ]] && options+=(-dict="tests/fuzz/dict/$dict.dict")
  if "$build/tests/fuzz/$target" "${options[@]}" "$found" "$seeds" >"$build/logs/$target.log" 2>&1; then
    echo "fuzz: $target passed ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$target.log" |
      grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz: $target FAILED; log: $build/logs/$target.log"
    tail -n 40 "$build/logs/$target.log"
    return 1
  fi
}
export -f run_target
export build seed seconds

for target in "${targets[@]}"; do
  [[ -x $build/tests/fuzz/$target ]] || { echo "fuzz: no target $target"; exit 1; }
  runs="${FUZZ_RUNS:-$(((${fresh_runs[$target]:-10000} * (cores < 8 ? cores : 8) + 7) / 8))}"
  echo "$target ${dictionary[$target]:--} ${max_len[$target]:-4096} $runs"
done | xargs -P "$jobs" -L 1 bash -c 'run_target "$@"' _
