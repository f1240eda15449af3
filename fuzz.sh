#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 60)
# from its seed corpus. Inputs that widen coverage stay in build-fuzz/corpus/; a crash leaves
# its input in build-fuzz/crashes/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build-fuzz/corpus build-fuzz/crashes build-fuzz/seeds
build-fuzz/fuzzers/fuzz_seed_writer build-fuzz/seeds

# Waves run with inputs up to 1 MiB, so that images whose conversion would be huge (a very
# low rate raised to the output's) and long loops are reachable; the others keep libFuzzer's
# default of 4,096 bytes.
options_of() {
  case $1 in
    wave_loader_fuzzer|wave_file_fuzzer) echo "-max_len=1048576" ;;
  esac
}

failed=()
for fuzzer in wave_loader_fuzzer wave_file_fuzzer sound_file_fuzzer stream_fuzzer render_script_fuzzer facade_fuzzer profile_fuzzer records_fuzzer \
    roll_fuzzer bitmap_fuzzer midi_fuzzer; do
  echo "=== ${fuzzer}: ${seconds} s ==="
  corpus=build-fuzz/corpus/$fuzzer
  mkdir -p "$corpus"
  seeds=()
  for folder in fuzz/corpus/$fuzzer build-fuzz/seeds/$fuzzer; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
  # shellcheck disable=SC2046
  build-fuzz/fuzzers/$fuzzer -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 $(options_of "$fuzzer") \
      -artifact_prefix="build-fuzz/crashes/${fuzzer}-" -print_final_stats=1 \
      "$corpus" "${seeds[@]}" 2>"build-fuzz/${fuzzer}.log" || { failed+=("$fuzzer"); tail -40 "build-fuzz/${fuzzer}.log"; }
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "build-fuzz/${fuzzer}.log" | tail -1 || true
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}"; exit 1; }
