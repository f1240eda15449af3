#!/usr/bin/env bash
# Sets everything up on a Debian 12 machine, builds, and runs the whole test suite headless, in
# stages: the build (the plain one, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer,
# the Debian package, the fuzz targets), the tests, the same suite under the sanitizers (the
# threaded tests under ThreadSanitizer), the Debian package (built, checked, installed into a
# throwaway root, played and purged there), a short run of every fuzz target. A stage that passed
# before on the same tree, packages and build is left out; --again runs every stage. Ends with a
# summary, a line a stage; exits non-zero when anything failed.
#   test.sh [--again]
set -euo pipefail
cd "$(dirname "$0")"
again=
case ${1:-} in
  "") ;;
  --again) again=1 ;;
  *) echo "usage: test.sh [--again]" >&2; exit 2 ;;
esac
# The one step that may need root, and so the only one that may ask for a password.
./tools/install-deps.sh --test

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# Tests must not read the developer's own SONOMERGE.INI. Without a session's runtime folder
# (su, ssh, CI) Qt would make one of its own in /tmp and leave it there.
export XDG_CONFIG_HOME="$(mktemp -d)"
own_runtime=
[ -n "${XDG_RUNTIME_DIR:-}" ] || { own_runtime=$(mktemp -d); export XDG_RUNTIME_DIR=$own_runtime; }
trap 'rm -rf "$XDG_CONFIG_HOME" $own_runtime' EXIT

status=0
source tools/test-stages.sh

presets=(default asan tsan package)
command -v clang++ >/dev/null && presets+=(fuzz)
built=()
build_all() {
  local preset targets failed=()
  for preset in "${presets[@]}"; do
    echo "--- ${preset} ---"
    targets=()
    # ThreadSanitizer runs the threaded tests alone.
    [ "$preset" != tsan ] || targets=(--target threaded_tests)
    if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "${targets[@]}"; then
      built+=("$preset")
    else
      failed+=("$preset")
    fi
  done
  detail=${failed[*]}
  [ ${#failed[@]} -eq 0 ]
}
was_built() {
  local preset
  for preset in "$@"; do
    [[ " ${built[*]} " == *" $preset "* ]] || { detail="the $preset build failed"; return 1; }
  done
}

# ctest names the failed tests in its build folder; the summary shows the first ten.
run_ctest() {
  local preset=$1 failed=$2/Testing/Temporary/LastTestsFailed.log names code=0
  rm -f "$failed"
  ctest --preset "$preset" || code=$?
  [ "$code" -ne 0 ] || return 0
  names=$(cut -d: -f2- "$failed" 2>/dev/null | awk 'NR <= 10 { printf "%s%s", (NR > 1 ? " " : ""), $0 }
    END { if (NR > 10) printf " and %d more", NR - 10 }')
  [ "$preset" = default ] || names="$preset: ${names:-ctest ended with $code}"
  detail+="${detail:+; }${names:-ctest ended with $code}"
  return "$code"
}
tests() { was_built default && run_ctest default build; }
sanitizers() {
  was_built asan tsan || return 1
  local code=0
  run_ctest asan build-asan || code=1
  run_ctest tsan build-tsan || code=1
  return "$code"
}
debian_package() {
  was_built package default || return 1
  local errors=build-package/test-errors code=0
  cpack --preset package || { detail="cpack failed"; return 1; }
  POMLETTE_TEST_TOOLS=$PWD/build/tests/bin ./tests/install/debian_package_test.sh build-package 2>"$errors" ||
    code=$?
  cat "$errors" >&2
  [ "$code" -eq 0 ] || detail=$(head -c 300 "$errors" | paste -sd' ')
  return "$code"
}
fuzzing() {
  [[ " ${presets[*]} " != *" fuzz "* ]] || was_built fuzz || return 1
  local output code=0
  output=$(mktemp)
  ./fuzz/run-short.sh 2>&1 | tee "$output" || code=$?
  [ "$code" -eq 0 ] || detail=$(sed -n 's/^fuzz: failed: //p' "$output")
  rm -f "$output"
  return "$code"
}

stage build build_all
stage tests tests build
stage sanitizers sanitizers build-asan build-tsan
stage package debian_package build-package build
stage fuzzing fuzzing build-fuzz
summary
