#!/usr/bin/env bash
# The stages of ./test.sh in a git clone of their own, with stages that only count their runs: a
# stage that passed is left out while nothing it rests on changed, and runs again after any
# change (a tracked file, a new file, a commit, an output its build folder built again; not what
# every build makes, nor a compacted log) or with --again; a failed stage
# and a stage without folders always run; the summary names the failures and the exit status, and
# counts last the tests that ctest ran this time.
#   test_stages_test.sh SOURCE_DIR
set -euo pipefail
stages=$(readlink -f "$1/tools/test-stages.sh")
command -v git >/dev/null || { echo "git is not installed"; exit 77; }
clone=$(mktemp -d)
trap 'rm -rf "$clone"' EXIT
cd "$clone"
git init -q .
git -c user.name=t -c user.email=t@t commit -q --allow-empty -m start
echo one >tracked
# As in the project, the build folders are not the tree's.
printf '/build*/\n/runs/\n' >.gitignore
git add tracked .gitignore
git -c user.name=t -c user.email=t@t commit -q -m tracked
mkdir -p build runs
printf '# ninja log v5\n1\t2\t1000\tbin/program\tc0ffee\n' >build/.ninja_log
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# One ./test.sh run; RUNS then holds the stages that ran, OUTPUT what it printed.
run() {
    local code=0
    rm -f runs/*
    OUTPUT=$(bash -c '
        status=0 again=$1
        source "$0"
        count() { touch "runs/$1"; }
        building() { count build; }
        passing() { count tests; echo "100% tests passed, 0 tests failed out of 4"; }
        failing() { count broken; echo " 67% tests passed, 1 tests failed out of 3"; detail="a.First b.Second"; return 1; }
        stage build building
        stage tests passing build
        stage broken failing build
        summary' "$stages" "${1:-}" 2>&1) || code=$?
    RUNS=$(ls runs | paste -sd' ')
    [ "$code" -eq 1 ] || fail "exit status $code, not 1: $OUTPUT"
}

run
[ "$RUNS" = "broken build tests" ] || fail "a first run ran: $RUNS"
grep -qEx 'tests       passed, [0-9]+ s' <<<"$OUTPUT" || fail "no passed line: $OUTPUT"
grep -qEx 'broken      failed: a.First b.Second, [0-9]+ s \(log: build/test-stages/broken.log\)' <<<"$OUTPUT" ||
    fail "no failed line: $OUTPUT"
grep -qEx 'total [0-9]+ s; exit status 1' <<<"$OUTPUT" || fail "no total: $OUTPUT"
[ "$(tail -n 1 <<<"$OUTPUT")" = "ctest: 6 passed, 1 failed" ] || fail "no count of the tests last: $OUTPUT"

run
[ "$RUNS" = "broken build" ] || fail "with nothing changed, ran: $RUNS"
grep -qx 'tests       passed before, nothing changed since' <<<"$OUTPUT" || fail "no left-out line: $OUTPUT"
# Only the tests run this time are counted.
[ "$(tail -n 1 <<<"$OUTPUT")" = "ctest: 2 passed, 1 failed" ] || fail "counted tests left out: $OUTPUT"

# Each change, then a run that must run the stage again, then one that leaves it out again.
changes=(
    "echo two >tracked"
    "echo new >untracked"
    "git add untracked tracked && git -c user.name=t -c user.email=t@t commit -q -m change"
    "printf '3\\t4\\t2000\\tbin/program\\tc0ffee\\n' >>build/.ninja_log"
    "echo 'POMLETTE_X:BOOL=ON' >build/CMakeCache.txt"
)
for change in "${changes[@]}"; do
    eval "$change"
    run
    [ "$RUNS" = "broken build tests" ] || fail "after '$change', ran: $RUNS"
    run
    [ "$RUNS" = "broken build" ] || fail "after '$change' and a run, ran: $RUNS"
done

# What every build makes (no file), and the log compacted to its last lines, are no change.
printf '5\t6\t0\tall_the_time\tbeef\n' >>build/.ninja_log
sed -i '2d' build/.ninja_log
run
[ "$RUNS" = "broken build" ] || fail "after a build that made only what it always makes, ran: $RUNS"

run --again
[ "$RUNS" = "broken build tests" ] || fail "--again ran: $RUNS"

[ "$failures" -eq 0 ]
