#include "game_files.h"

#include <QStringEncoder>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "game/program_folder.h"

namespace game::test {
namespace {

void WriteDatFile(std::string_view name, const std::string& bytes)
{
    std::ofstream file(DatFilePath(name), std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        throw std::runtime_error("cannot write " + std::string(name));
}

}  // namespace

void WriteRollFile(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteDatFile("roll.dat", text);
}

void WriteRecordsFile(int best, int plays, int secret)
{
    WriteDatFile("my.dat", std::to_string(best) + "\r\n" + std::to_string(plays) + "\r\n" + std::to_string(secret) + "\r\n");
}

void WritePicture(std::string_view name, const QImage& picture)
{
    if (!picture.convertToFormat(QImage::Format_RGB888).save(QtPath(CgFilePath(name)), "BMP"))
        throw std::runtime_error("cannot write " + std::string(name));
}

void RemovePicture(std::string_view name)
{
    std::filesystem::remove(CgFilePath(name));
}

std::string ReadDatFile(std::string_view name)
{
    std::ifstream file(DatFilePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

QImage NumberedPicture(int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (seed * 37 + x / 256 * 16 + y / 256) & 0xFF));
    return picture;
}

std::string Cp932(const QString& text)
{
    QStringEncoder encoder("CP932");
    const QByteArray bytes = encoder(text);
    return bytes.toStdString();
}

}  // namespace game::test
