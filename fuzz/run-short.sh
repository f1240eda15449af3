#!/usr/bin/env bash
# A short run of every fuzz target (FUZZ_SECONDS each, 15 by default); see fuzz.sh.
# Does nothing (and succeeds) when clang is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
exec ./fuzz.sh "${FUZZ_SECONDS:-15}"
