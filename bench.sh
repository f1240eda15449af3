#!/usr/bin/env bash
# Builds the release preset, runs every benchmark suite and prints one table of our figures
# beside their peers'; writes the table and the machine it ran on to docs/benchmarks.md.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release -j8

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
run() {
  local suite=$1
  shift
  echo "== $suite" >&2
  "./build-release/bin/$suite" --benchmark_out="$results/$suite.json" --benchmark_out_format=json "$@" >&2
}
# The short suites are repeated in random order and the fastest repetition taken; the
# whole-process suite sets its own runs.
repeated=(--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
  --benchmark_display_aggregates_only=true)
run bench_mixer_kernels "${repeated[@]}"
run bench_conversion_loading "${repeated[@]}"
run bench_game_drawing "${repeated[@]}"
run bench_process
run bench_sound_server

echo >&2
python3 bench/benchmark_table.py "$results"/*.json --markdown docs/benchmarks.md
