/*
 * Puts the game's data files, in the form the game reads, into the dat/ and cg/ folders beside the
 * running program. ResetDataFolders deletes both folders with all they hold, so it has to come
 * before the writers.
 */
#include "game_files.h"

#include <QStringEncoder>
#include <filesystem>
#include <stdexcept>

#include "game/program_folder.h"
#include "tests/support/whole_files.h"

namespace game::test {

using testing_support::WriteFileBytes;

void ResetDataFolders() {
    for (const std::filesystem::path& folder : {DatFolder(), ProgramFolder() / "cg"}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
}

void WriteRollFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFileBytes(DatFilePath("roll.dat"), text);
}

void WriteRecordsFile(int best, int plays, int secret) {
    std::string text;
    for (const int value : {best, plays, secret}) text += std::to_string(value) + "\r\n";
    WriteFileBytes(DatFilePath("my.dat"), text);
}

void WritePicture(std::string_view name, const QImage& picture) {
    if (!picture.convertToFormat(QImage::Format_RGB888).save(QtPath(CgFilePath(name)), "BMP"))
        throw std::runtime_error("cannot write " + std::string(name));
}

void RemovePicture(std::string_view name) { std::filesystem::remove(CgFilePath(name)); }

// Red and green hold the low bytes of x and y, blue the seed and what is left of x and y above
// 255. With seed 3, the pixel at 300, 10 gets red 44, green 10 and blue 111 + 16 + 0 = 127.
QImage NumberedPicture(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (seed * 37 + x / 256 * 16 + y / 256) & 0xFF));
    return picture;
}

std::string Cp932(const QString& text) {
    QStringEncoder encoder("CP932");
    const QByteArray bytes = encoder(text);
    return bytes.toStdString();
}

}  // namespace game::test
