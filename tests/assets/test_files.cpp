/*
 * Reads whole files or Qt resources into byte strings and takes little-endian numbers out of them,
 * throwing std::out_of_range past the end, which parseBmp and parseWav turn into an empty result.
 */
#include "test_files.h"
#include "tests/support/build_folders.h"

#include <QFile>
#include <cstdlib>
#include <stdexcept>

std::filesystem::path binDir() { return testing_support::BuiltProgramFolder(); }

std::string readAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A file without content gives the same empty string, so callers cannot tell the two apart.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::uint16_t u16At(const std::string& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::out_of_range("read past the end");
    // Low byte first: 10 01 gives 272. Without the casts a byte from 0x80 up would turn negative
    // where char is signed.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

// The low half comes first: 36 04 00 00 gives 1078.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    return u16At(bytes, at) | static_cast<std::uint32_t>(u16At(bytes, at + 2)) << 16;
}
