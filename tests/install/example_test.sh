#!/usr/bin/env bash
# Builds an example against the installed mixer, through its CMake package or its pkg-config
# file, and plays two of the game's sounds with it headless (render-wav: renders one to a WAV
# file, which must be what the installed sonomerge-render makes of the same play).
#   example_test.sh cmake|pkg-config PREFIX EXAMPLE_SOURCE_DIR SOUNDS_DIR CXX_COMPILER [EXTRA_FLAGS]
set -euo pipefail
way=$1 prefix=$2 source=$3 sounds=$4 compiler=$5 flags=${6:-}
name=$(basename "$source")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config

case $way in
    cmake)
        # The package needs no Qt: the configure is asked not to find it.
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
            -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" >"$work/log" 2>&1 ||
            { cat "$work/log"; exit 1; }
        cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
        program=$work/build/$name
        ;;
    pkg-config)
        export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
        # A shared library is found where it was installed.
        [ -e "$prefix/lib/libsonomerge.so" ] && flags="$flags -Wl,-rpath,$prefix/lib"
        # shellcheck disable=SC2046,SC2086  # the flags are lists of words
        "$compiler" -std=c++20 $flags "$source/main.cpp" -o "$work/$name" $(pkg-config --cflags --libs sonomerge)
        program=$work/$name
        ;;
    *)
        echo "unknown way: $way" >&2
        exit 2
        ;;
esac

first=$sounds/nya.wav second=$sounds/get.wav
arguments=("$first" "$second")
case $name in
    game-loop)
        arguments=("$first" "$second")
        expected="6 shots heard"
        wrong_use=(--test "$first")
        ;;
    play-two)
        expected="played $first and $second"
        wrong_use=("$first")
        ;;
    classic-queue)
        expected=$(printf 'played %s on channel 0\nplayed %s on channel 0' "$first" "$second")
        wrong_use=()
        ;;
    render-wav)
        arguments=("$first" "$work/example.wav")
        expected="rendered * frames into $work/example.wav"
        wrong_use=("$first")
        ;;
    *)
        echo "unknown example: $name" >&2
        exit 2
        ;;
esac
output=$("$program" "${arguments[@]}")
# shellcheck disable=SC2053  # expected may hold a pattern
if [[ "$output" != $expected ]]; then
    echo "$name said: $output" >&2
    exit 1
fi
# Wrong use is answered with the usage and exit code 2.
code=0
"$program" "${wrong_use[@]}" 2>/dev/null || code=$?
[ "$code" -eq 2 ] || { echo "$name used wrongly ended with $code, not 2" >&2; exit 1; }

# The game's own test: the same flight rendered offline and checked.
if [ "$name" = game-loop ]; then
    output=$("$program" --test "$first" "$second")
    [ "$output" = "6 shots heard, from left to right" ] || { echo "game-loop --test said: $output" >&2; exit 1; }
fi
if [ "$name" = render-wav ]; then
    frames=$(echo "$output" | cut -d' ' -f2)
    printf 'open all\nload a %s\nplay 0 a\nrun %s\n' "$first" "$frames" >"$work/script.txt"
    "$prefix/bin/sonomerge-render" "$work/script.txt" "$work/tool.wav"
    cmp "$work/example.wav" "$work/tool.wav" || { echo "render-wav and sonomerge-render differ" >&2; exit 1; }
fi
