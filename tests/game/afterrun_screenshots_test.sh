#!/usr/bin/env bash
# The after-run pictures of the README taken on the built game's own data: each one a PNG of its
# window's size, and the three moments of the after-run face (mid-wipe, rolling, finished) and
# the epilogue's three faces each unlike the others, so the timers and the clicks moved them on.
#   afterrun_screenshots_test.sh PROGRAM BIN_DIR
set -euo pipefail
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
"$1" "$shots" "$2"

status=0
expect_size() {
    local picture=$shots/$1.png
    case $(file -b "$picture" 2>/dev/null) in
        "PNG image data, $2,"*) ;;
        *) echo "$1.png: $(file -b "$picture" 2>&1), not a $2 PNG" >&2; status=1 ;;
    esac
}
expect_all_differ() {
    local first second
    for first in "$@"; do
        for second in "$@"; do
            [[ "$first" < "$second" ]] || continue
            if cmp -s "$shots/$first.png" "$shots/$second.png"; then
                echo "$first.png and $second.png are the same picture" >&2
                status=1
            fi
        done
    done
}
for picture in afterrun-mid-wipe afterrun-rolling afterrun-finished; do expect_size "$picture" "482 x 326"; done
for picture in epilogue epilogue-wink epilogue-dedication; do expect_size "$picture" "413 x 299"; done
expect_all_differ afterrun-mid-wipe afterrun-rolling afterrun-finished
expect_all_differ epilogue epilogue-wink epilogue-dedication
exit $status
