#!/usr/bin/env bash
# Builds the mixer as shared libraries from the sources, installs it alone, checks the
# libraries' SONAMEs and builds both examples against it, through CMake and pkg-config.
#   shared_mixer_test.sh SOURCE_DIR SOUNDS_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1 sounds=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")

{
    cmake -S "$source_dir" -B "$work/build" -G Ninja -DBUILD_SHARED_LIBS=ON -DPOMLETTE_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" &&
        cmake --build "$work/build" --target sonomerge -j 2 &&
        cmake --install "$work/build" --component mixer --prefix "$work/prefix"
} >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }

status=0
for library in sonomerge; do
    soname=$(readelf -d "$work/prefix/lib/lib$library.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    if [ "$soname" != "lib$library.so.1" ]; then
        echo "lib$library.so has the SONAME '$soname', not lib$library.so.1" >&2
        status=1
    fi
done
if [ -e "$work/prefix/lib/libsonomerge.a" ]; then
    echo "a shared install holds a static library too" >&2
    status=1
fi
for example in play-two classic-queue; do
    for way in cmake pkg-config; do
        bash "$here/example_test.sh" "$way" "$work/prefix" "$source_dir/examples/$example" "$sounds" "$compiler" ||
            { echo "($example, $way, shared)" >&2; status=1; }
    done
done
exit $status
