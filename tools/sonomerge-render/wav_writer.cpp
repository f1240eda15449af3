#include "wav_writer.h"

#include <fstream>
#include <string>

namespace sonomerge::tools {
namespace {

void put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

bool WriteWav8(const std::filesystem::path& path, uint16_t channels, uint32_t samplesPerSec,
               const std::vector<uint8_t>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size());
    const uint32_t pad = dataBytes % 2;  // chunks are word-aligned
    std::string header;
    header += "RIFF";
    put32(header, 4 + (8 + 16) + (8 + dataBytes + pad));
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);
    put16(header, channels);
    put32(header, samplesPerSec);
    put32(header, samplesPerSec * channels);
    put16(header, channels);
    put16(header, 8);
    header += "data";
    put32(header, dataBytes);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    if (pad != 0)
        out.put('\0');
    out.close();
    return static_cast<bool>(out);
}

}  // namespace sonomerge::tools
