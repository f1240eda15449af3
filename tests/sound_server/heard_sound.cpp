#include "heard_sound.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "sound_level.h"
#include "sound_server.h"

namespace sound_server {
namespace {

constexpr uint8_t Silence = 128;

std::vector<uint8_t> WaveData(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // sonomerge-render writes a plain 44-byte header; an odd data chunk has a pad byte after it.
    if (bytes.size() < 44)
        throw std::runtime_error("no WAV written to " + file.string());
    const size_t length = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | size_t(bytes[43]) << 24;
    return {bytes.begin() + 44, bytes.begin() + 44 + static_cast<ptrdiff_t>(std::min(length, bytes.size() - 44))};
}

}  // namespace

std::vector<uint8_t> RenderedSound(const std::filesystem::path& wavFile, const std::filesystem::path& scratch)
{
    const char* binDir = std::getenv("POMLETTE_BIN_DIR");
    if (binDir == nullptr)
        throw std::runtime_error("POMLETTE_BIN_DIR is not set");
    const std::filesystem::path script = scratch / "render.txt";
    const std::filesystem::path output = scratch / "render.wav";
    const auto length = std::filesystem::file_size(wavFile);
    std::ofstream(script) << "activate on\nopen 0\nload cue " << std::filesystem::absolute(wavFile).string()
                          << "\nplay 0 cue\nrun " << length + 11025 << "\n";
    const pid_t render = Spawn({(std::filesystem::path(binDir) / "sonomerge-render").string(), script.string(),
                                output.string()},
                               {}, "/dev/null", "/dev/null");
    if (WaitForExit(render) != 0)
        throw std::runtime_error("sonomerge-render failed on " + wavFile.string());
    const std::vector<uint8_t> data = WaveData(output);
    const auto sounding = [](uint8_t sample) { return sample != Silence; };
    const auto first = std::find_if(data.begin(), data.end(), sounding);
    const auto last = std::find_if(data.rbegin(), data.rend(), sounding).base();
    return first < last ? std::vector<uint8_t>(first, last) : std::vector<uint8_t>{};
}

double MedianEffectRmsDbfs(const std::filesystem::path& scratch)
{
    const std::filesystem::path dat = std::filesystem::path(std::getenv("POMLETTE_BIN_DIR")) / "dat";
    std::vector<double> levels;
    for (const char* effect : {"1.wav", "bye.wav", "nya.wav", "pi.wav", "2.wav", "nn.wav", "kya.wav", "gara.wav",
                               "ken.wav", "get.wav"})
        levels.push_back(pomlette::test::LevelOfU8(RenderedSound(dat / effect, scratch)).rmsDbfs);
    std::sort(levels.begin(), levels.end());
    return (levels[4] + levels[5]) / 2;
}

std::optional<size_t> MissingAtStart(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered)
{
    for (size_t missing = 0; missing <= MostMissingAtStart && missing < rendered.size(); ++missing) {
        if (std::search(recording.begin(), recording.end(), rendered.begin() + static_cast<ptrdiff_t>(missing),
                        rendered.end())
            != recording.end())
            return missing;
    }
    return std::nullopt;
}

}  // namespace sound_server

namespace sound_server {

std::string DescribeMismatch(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered)
{
    constexpr size_t Piece = 32;
    std::string text = "recorded " + std::to_string(recording.size()) + " bytes, rendered sound "
                       + std::to_string(rendered.size()) + " bytes";
    // Follow the rendered sound through the recording piece by piece, from where its first
    // piece after the part that may be missing is found.
    const auto find = [&](size_t at, std::vector<uint8_t>::const_iterator from) {
        const auto piece = rendered.begin() + static_cast<ptrdiff_t>(at);
        return std::search(from, recording.end(), piece, piece + static_cast<ptrdiff_t>(Piece));
    };
    if (rendered.size() < MostMissingAtStart + Piece)
        return text;
    auto found = find(MostMissingAtStart, recording.begin());
    if (found == recording.end())
        return text + "; its start is not heard at all";
    for (size_t at = MostMissingAtStart; at + Piece <= rendered.size(); at += Piece, found += Piece) {
        if (!std::equal(found, found + static_cast<ptrdiff_t>(std::min<ptrdiff_t>(Piece, recording.end() - found)),
                        rendered.begin() + static_cast<ptrdiff_t>(at)))
            return text + "; heard unbroken from recorded byte " + std::to_string(found - recording.begin() - static_cast<ptrdiff_t>(at - MostMissingAtStart))
                   + " up to rendered byte " + std::to_string(at) + " (" + std::to_string(at * 1000 / 11025) + " ms)";
    }
    return text + "; heard unbroken but for more than its first " + std::to_string(MostMissingAtStart) + " bytes";
}

}  // namespace sound_server
