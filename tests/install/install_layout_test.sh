#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it is a game folder of its own:
# the programs with dat/ and cg/ beside them, the music module, the launcher, the desktop files,
# the library.
#   install_layout_test.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1 prefix=$2

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
expect() {
    local test=$1 path=$2
    if ! test "$test" "$prefix/$path"; then
        echo "missing after the install: $path ($test)" >&2
        status=1
    fi
}
for program in pomlette pomlette.sh sonomerge-play bin/sonomerge-render; do expect -x "$program"; done
expect -s pomlette-music.so
# FluidSynth comes with the module at the first song, not with the program.
if readelf -d "$prefix/pomlette" | grep -q 'NEEDED.*libfluidsynth'; then
    echo "the game links FluidSynth itself" >&2
    status=1
fi
for file in roll.dat 1.wav 2.wav bye.wav nya.wav pi.wav nn.wav kya.wav gara.wav ken.wav get.wav wa.mid rupin.mid; do
    expect -s "dat/$file"
done
for picture in pic_bak pic0 pic1 pic2 pic3 pic4 pic5 pic6 pic7 pic8 pic9; do expect -s "cg/$picture.bmp"; done
expect -s share/applications/jp.example.Pomlette.desktop
expect -s share/metainfo/jp.example.Pomlette.metainfo.xml
for file in include/sonomerge/sonomerge.h include/sonomerge/component.h include/sonomerge/platform/wave_format.h \
            include/sonomerge/mixer.h include/sonomerge/export.h lib/libsonomerge.a lib/pkgconfig/sonomerge.pc \
            lib/cmake/Sonomerge/SonomergeConfig.cmake lib/cmake/Sonomerge/SonomergeConfigVersion.cmake; do
    expect -s "$file"
done

# A fresh folder starts with empty records.
records=$(od -An -c "$prefix/dat/my.dat" | tr -s ' ')
if [ "$records" != " 0 \r \n 0 \r \n 0 \r \n" ]; then
    echo "fresh records are not three zero lines:$records" >&2
    status=1
fi
exit $status
