#!/usr/bin/env bash
# Sets everything up on a Debian 12 machine, builds, and runs the whole test suite headless:
# the plain build, then the same suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# then the Debian package (built, checked, installed into this machine, played and removed again),
# then the threaded tests under ThreadSanitizer, then a short run of every fuzz target when clang
# is there. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# Tests must not read the developer's own SONOMERGE.INI.
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

status=0
run_suite() {
  local preset=$1 target=$2
  echo "=== ${preset} build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "$target"
  ctest --preset "$preset" || status=1
}
run_suite default all
run_suite asan all
echo "=== Debian package ==="
if cmake --workflow --preset package; then
  POMLETTE_TEST_TOOLS=$PWD/build/tests/bin ./tests/install/debian_package_test.sh build-package || status=1
else
  status=1
fi
run_suite tsan threaded_tests
echo "=== fuzzing, 15 s a target ==="
./fuzz/run-short.sh || status=1
exit $status
