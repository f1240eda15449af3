// A BMP as the game's pictures read it from cg/: decoded to 32-bit RGB, then keyed transparent
// by its bottom-left pixel as transparent pictures are. Qt's decoder is a system library without
// coverage instrumentation, so this target cannot be guided through it: it is a crash check,
// run on mutations of the seeds.

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "toolkit/bitmap_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QImage picture = toolkit::decodeBitmap(bytes);
        if (picture.format() != QImage::Format_RGB32) __builtin_trap();
        toolkit::withBottomLeftTransparent(picture);
    } catch (const toolkit::PictureLoadError&) {}
    return 0;
}
