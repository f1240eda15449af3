#!/usr/bin/env bash
# Builds the example against the installed mixer, once through its CMake package and once
# through its pkg-config file, and plays two of the game's sounds with it headless.
#   example_test.sh cmake|pkg-config PREFIX EXAMPLE_SOURCE_DIR CXX_COMPILER [EXTRA_FLAGS]
set -euo pipefail
way=$1 prefix=$2 source=$3 compiler=$4 flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config

case $way in
    cmake)
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
            -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" >"$work/log" 2>&1 ||
            { cat "$work/log"; exit 1; }
        cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
        program=$work/build/play-two
        ;;
    pkg-config)
        export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
        # shellcheck disable=SC2046,SC2086  # the flags are lists of words
        "$compiler" -std=c++20 $flags "$source/main.cpp" -o "$work/play-two" $(pkg-config --cflags --libs sonomerge)
        program=$work/play-two
        ;;
    *)
        echo "unknown way: $way" >&2
        exit 2
        ;;
esac

output=$("$program" "$prefix/dat/nya.wav" "$prefix/dat/get.wav")
expected="played $prefix/dat/nya.wav and $prefix/dat/get.wav"
if [ "$output" != "$expected" ]; then
    echo "play-two said: $output" >&2
    exit 1
fi
# Wrong use is answered with the usage and exit code 2.
code=0
"$program" "$prefix/dat/nya.wav" 2>/dev/null || code=$?
[ "$code" -eq 2 ] || { echo "play-two with one file ended with $code, not 2" >&2; exit 1; }
