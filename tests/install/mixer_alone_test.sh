#!/usr/bin/env bash
# Builds the mixer alone from the sources, shared and static, on a configure that is asked not
# to find Qt, GoogleTest, FluidSynth or pkg-config; installs its component and checks what it
# holds: one library exporting only its API (the static one defining nothing outside its
# namespace), its command-line renderer, no Qt anywhere, and programs that build against it
# through CMake (find_package(Sonomerge 2.0)) and pkg-config and keep the mixer's own names.
#   mixer_alone_test.sh SOURCE_DIR SOUNDS_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1 sounds=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config
status=0
fail() {
    echo "$*" >&2
    status=1
}

for kind in shared static; do
    shared=OFF
    [ "$kind" = shared ] && shared=ON
    prefix=$work/$kind
    {
        cmake -S "$source_dir" -B "$work/build-$kind" -G Ninja -DPOMLETTE_GAME=OFF -DBUILD_SHARED_LIBS=$shared \
            -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
            -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER="$compiler" &&
            cmake --build "$work/build-$kind" -j 2 &&
            cmake --install "$work/build-$kind" --component mixer --prefix "$prefix"
    } >"$work/log" 2>&1 || {
        cat "$work/log"
        exit 1
    }

    # The headers, the library, its CMake package, its pkg-config file and the renderer, and nothing else.
    while read -r file; do
        case $file in
            include/sonomerge/*.h | lib/cmake/Sonomerge/*.cmake | lib/pkgconfig/sonomerge.pc | bin/sonomerge-render) ;;
            lib/libsonomerge.so | lib/libsonomerge.so.2 | lib/libsonomerge.so.2.0.0) [ $kind = shared ] || fail "$kind: $file" ;;
            lib/libsonomerge.a) [ $kind = static ] || fail "$kind: $file" ;;
            *) fail "$kind install holds $file" ;;
        esac
    done < <(cd "$prefix" && find . ! -type d | sed 's|^\./||')
    if grep -rqi 'qt' "$prefix/lib/pkgconfig" "$prefix/lib/cmake"; then
        fail "$kind: the package files name Qt"
    fi

    if [ $kind = shared ]; then
        library=$prefix/lib/libsonomerge.so
        soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
        [ "$soname" = libsonomerge.so.2 ] || fail "libsonomerge.so has the SONAME '$soname'"
        python3 "$here/exported_symbols.py" "$library" "$prefix/include" || fail "(the exports of $library)"
        if ldd "$library" | grep libQt; then fail "libsonomerge.so loads Qt"; fi
    else
        python3 "$here/library_namespace.py" "$prefix/lib/libsonomerge.a" || fail "(the definitions of libsonomerge.a)"
    fi

    # The renderer runs from the prefix on the library it was installed with, without Qt.
    renderer=$prefix/bin/sonomerge-render
    if ldd "$renderer" | grep libQt; then fail "$kind: sonomerge-render loads Qt"; fi
    if [ $kind = shared ] && ! readelf -d "$renderer" | grep -q 'NEEDED.*libsonomerge\.so\.2'; then
        fail "sonomerge-render does not load libsonomerge.so.2"
    fi
    printf 'open 0\nload a %s\nplay 0 a\nrun 22050\n' "$sounds/nya.wav" >"$work/script.txt"
    "$renderer" "$work/script.txt" "$work/render-$kind.wav" || fail "$kind: sonomerge-render failed"
    [ "$(stat -c %s "$work/render-$kind.wav")" -eq $((44 + 22050)) ] || fail "$kind: sonomerge-render wrote no whole file"

    for example in game-loop play-two classic-queue render-wav; do
        for way in cmake pkg-config; do
            bash "$here/example_test.sh" "$way" "$prefix" "$source_dir/examples/$example" "$sounds" "$compiler" ||
                fail "($example, $way, $kind)"
        done
    done

    # A program of names of its own, built through pkg-config.
    flags=()
    if [ $kind = shared ]; then
        # The internal name only against the shared library: the static one would clash at link time.
        flags=(-DSONOMERGE_INTERNAL_NAMES "-Wl,-rpath,$prefix/lib")
    fi
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    # shellcheck disable=SC2046  # the flags are lists of words
    "$compiler" -std=c++20 "${flags[@]}" "$here/interposer.cpp" -o "$work/interposer-$kind" \
        $(pkg-config --cflags --libs sonomerge) || fail "$kind: the interposer does not build"
    if [ -x "$work/interposer-$kind" ]; then
        "$work/interposer-$kind" "$sounds/nya.wav" || fail "($kind: the program's names reached the mixer)"
        if ldd "$work/interposer-$kind" | grep libQt; then fail "a program on the $kind library loads Qt"; fi
    fi
done
exit $status
