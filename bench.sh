#!/usr/bin/env bash
# Builds the release preset, runs every benchmark suite and prints one table of our figures
# beside their peers'; writes the table and the machine it ran on to docs/benchmarks.md.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
cmake --preset release >/dev/null
cmake --build --preset release

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
run() {
  local suite=$1
  shift
  echo "== $suite" >&2
  "./build-release/bin/$suite" --benchmark_out="$results/$suite.json" --benchmark_out_format=json "$@" >&2
}
# The short suites are repeated in random order; the table takes the median of the
# repetitions and shows their range.
repeated=(--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
  --benchmark_display_aggregates_only=true)
run bench_mixer_kernels "${repeated[@]}"
run bench_conversion_loading "${repeated[@]}"
run bench_resampling "${repeated[@]}"
run bench_offline_render "${repeated[@]}"
run bench_game_drawing "${repeated[@]}"
run bench_device_buffer "${repeated[@]}"
# A Mixer, SDL_mixer and the SDL2 callback peer on private sound servers, about four minutes.
run bench_realtime
# The click-to-sound rows click the game on an X display of their own.
run_on_display() {
  local suite=$1
  echo "== $suite" >&2
  tests/support/x11.sh 1024x768 "./build-release/bin/$suite" --benchmark_out="$results/$suite.json" \
    --benchmark_out_format=json >&2
}
run_on_display bench_sound_server
# The whole-process suite takes turns between the two programs on its own; its idle rows under
# Xvfb run on a display of their own.
echo "== bench_process" >&2
tests/support/x11.sh 1024x768 ./build-release/bin/bench_process --out="$results/bench_process.json" --starts=20 --idle-rounds=5 \
  --display-idle-rounds=3 --server-idle-rounds=3

echo >&2
python3 bench/benchmark_table.py "$results"/*.json --before bench/before/*.json --markdown docs/benchmarks.md \
  --noise "- Load average (1, 5, 15 min) when the suites ended: $(cut -d' ' -f1-3 /proc/loadavg | sed 's/ /, /g')"
