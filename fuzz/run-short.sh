#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a short fixed time
# over its corpus. Crashes found are kept in fuzz/regressions/TARGET/ and replayed first.
# Does nothing (and succeeds) when clang is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j8

status=0
for target in build-fuzz/*_fuzz; do
  name="$(basename "$target" _fuzz)"
  corpus="fuzz/corpus/$name"
  regressions="fuzz/regressions/$name"
  mkdir -p "$regressions"
  work="$(mktemp -d)"
  if compgen -G "$regressions/*" >/dev/null; then
    echo "=== $name: replaying regressions ==="
    "$target" -runs=0 "$regressions"/* || status=1
  fi
  echo "=== $name: fuzzing for $seconds s ==="
  # The work folder takes new inputs, so the corpus in the tree stays as committed.
  "$target" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$regressions/" "$work" "$corpus" || status=1
  rm -rf "$work"
done
exit $status
