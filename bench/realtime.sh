#!/usr/bin/env bash
# The real-time rows alone, in about four minutes: a Mixer, SDL_mixer and the SDL2 callback peer
# on a private PulseAudio and a private PipeWire (bench_realtime), and one device buffer's mixing
# (bench_device_buffer); prints their table beside the earlier build's figures in bench/before/.
#   bench/realtime.sh [--keep-as-before]
# --keep-as-before: this build's results become bench/before/, the figures later builds are set
# against, with the commit they were built from (the machine's name and the programs' paths left out).
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
cmake --preset release >/dev/null
cmake --build --preset release --target bench_realtime bench_device_buffer >&2

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
./build-release/bin/bench_device_buffer --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_display_aggregates_only=true --benchmark_out="$results/bench_device_buffer.json" \
  --benchmark_out_format=json >&2
./build-release/bin/bench_realtime --benchmark_out="$results/bench_realtime.json" --benchmark_out_format=json >&2

if [[ ${1:-} == --keep-as-before ]]; then
  mkdir -p bench/before
  for file in "$results"/*.json; do
    python3 - "$file" "bench/before/$(basename "$file")" "$(git rev-parse --short HEAD)" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for private in ("host_name", "executable"):
    data["context"].pop(private, None)
data["context"]["commit"] = sys.argv[3]
json.dump(data, open(sys.argv[2], "w"), indent=1)
PY
  done
fi
before=(bench/before/*.json)
[[ -e ${before[0]} ]] || before=()
python3 bench/benchmark_table.py "$results"/*.json ${before:+--before "${before[@]}"} --section realtime
