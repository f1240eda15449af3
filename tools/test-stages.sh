# The stages of ./test.sh, sourced by it: each runs with its output kept in a log, is timed,
# and is left out when it passed before on the same inputs; the summary at the end has a line
# for each. Sets and reads $status (the exit status) and $again (--again: no stage left out).
#   stage NAME FUNCTION [INPUT_FOLDER...]
#       runs FUNCTION, which returns non-zero on failure and may set $detail (the failing
#       tests, say). A stage with input folders is left out while the tree's git state, the
#       installed Debian packages and those build folders (their configuration and what ninja
#       last built) are what they were when it last passed; one without always runs.
#   summary
#       prints a line a stage, the total time of the run and, last, how many of the tests that
#       ctest ran this time passed and failed; exits with $status.

stamps=build/test-stages
mkdir -p "$stamps"
summary_lines=()
# The tests that ctest ran in the stages run this time, and how many of them failed.
tests_run=0
tests_failed=0

# What a stage's result rests on, as one checksum; empty where the tree is not a git clone
# (then every stage runs).
inputs_of() {
    git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
    {
        git rev-parse HEAD
        git diff HEAD --binary
        git ls-files -z --others --exclude-standard | xargs -0 -r sha256sum
        dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n'
        local folder
        for folder in "$@"; do
            echo "$folder"
            cat "$folder/CMakeCache.txt" 2>/dev/null || true
            built_outputs "$folder"
        done
        echo "${FUZZ_SECONDS:-}"
    } | sha256sum | cut -d' ' -f1
}

# What ninja built last in FOLDER: each output's time and command. The log grows by a line at each
# build of an output and is compacted now and then; what is made at every build (no file, time 0)
# changes nothing.
built_outputs() {
    [ -f "$1/.ninja_log" ] || return 0
    awk '!/^#/ && $3 != 0 { last[$4] = $3 " " $5 } END { for (output in last) print output, last[output] }' \
        "$1/.ninja_log" | sort
}

duration() {
    local seconds=$1
    if [ "$seconds" -ge 60 ]; then
        printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
    else
        printf '%d s' "$seconds"
    fi
}

stage() {
    local name=$1 run=$2 inputs result begin=$SECONDS
    shift 2
    inputs=
    [ $# -eq 0 ] || inputs=$(inputs_of "$@")
    if [ -z "$again" ] && [ -n "$inputs" ] && [ "$(cat "$stamps/$name.passed" 2>/dev/null)" = "$inputs" ]; then
        echo "=== ${name}: unchanged since it last passed, left out (./test.sh --again runs it) ==="
        summary_lines+=("$(printf '%-11s passed before, nothing changed since' "$name")")
        return 0
    fi
    echo "=== ${name} ==="
    detail=
    rm -f "$stamps/$name.passed"
    # The log keeps the stage's whole output for the summary to point at.
    if "$run" > >(tee "$stamps/$name.log") 2>&1; then
        result=passed
        # Inputs again: a build changes its folders.
        [ $# -eq 0 ] || inputs=$(inputs_of "$@")
        [ -z "$inputs" ] || echo "$inputs" >"$stamps/$name.passed"
    else
        result=failed
        status=1
    fi
    wait  # for tee
    local failed total
    while read -r failed total; do
        tests_run=$((tests_run + total))
        tests_failed=$((tests_failed + failed))
    done < <(sed -n 's/^ *[0-9]*% tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\)$/\1 \2/p' "$stamps/$name.log")
    summary_lines+=("$(printf '%-11s %s%s, %s' "$name" "$result" "${detail:+: $detail}" "$(duration $((SECONDS - begin)))")")
    [ "$result" = passed ] || summary_lines[-1]+=" (log: $stamps/$name.log)"
}

summary() {
    echo
    echo "=== summary ==="
    printf '%s\n' "${summary_lines[@]}"
    # From the start of ./test.sh, the packages' install included.
    echo "total $(duration "$SECONDS"); exit status $status"
    [ "$tests_run" -eq 0 ] || echo "ctest: $((tests_run - tests_failed)) passed, $tests_failed failed"
    exit "$status"
}
