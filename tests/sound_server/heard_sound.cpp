/*
 * Works out what a test should find in a sink's recording and compares the two. RenderedSound runs
 * sonomerge-render on a one-play script, reads the WAV back through WaveData and trims it to the
 * sounding bytes. The level and steady-run figures are computed from such renders, and
 * MissingAtStart and DescribeMismatch look for one inside a recording. Renders are taken as
 * unsigned 8-bit samples at 11,025 Hz. They use fixed file names, so calls sharing a scratch
 * folder must run one after another.
 */
#include "heard_sound.h"
#include "tests/support/build_folders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/support/sound_level.h"
#include "sound_server.h"

namespace sound_server {
namespace {

constexpr uint8_t Silence = 128;

std::vector<uint8_t> WaveData(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // sonomerge-render writes a plain 44-byte header; an odd data chunk has a pad byte after it.
    if (bytes.size() < 44) throw std::runtime_error("no WAV written to " + file.string());
    // The length is little-endian: hex bytes 10 27 00 00 give 16 + 39 * 256 = 10000. The top byte
    // is widened first because shifting it by 24 as an int could reach the sign bit.
    const size_t length = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | size_t(bytes[43]) << 24;
    // The smaller count leaves out a pad byte and keeps a length larger than the file from reading
    // past its end.
    return {bytes.begin() + 44, bytes.begin() + 44 + static_cast<ptrdiff_t>(std::min(length, bytes.size() - 44))};
}

}  // namespace

std::vector<uint8_t> RenderedSound(const std::filesystem::path& wavFile, const std::filesystem::path& scratch) {
    const std::filesystem::path script = scratch / "render.txt";
    const std::filesystem::path output = scratch / "render.wav";
    const auto length = std::filesystem::file_size(wavFile);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the program reads it.
    std::ofstream(script) << "open 0\nload cue " << std::filesystem::absolute(wavFile).string() << "\nplay 0 cue\nrun "
                          << length + 11025 << "\n";
    // The rates changed as the classic session the game and sonomerge-play use changes them.
    const ExitStatus rendered = RunProgram({(testing_support::BuiltProgramFolder() / "sonomerge-render").string(),
                                            "--whole-factor-rates", script.string(), output.string()});
    if (rendered.code != 0 || !rendered.exited)
        throw std::runtime_error("sonomerge-render failed on " + wavFile.string());
    const std::vector<uint8_t> data = WaveData(output);
    const auto sounding = [](uint8_t sample) { return sample != Silence; };
    const auto first = std::find_if(data.begin(), data.end(), sounding);
    // base() points one past the last sounding byte. For 128 130 140 128, first is at index 1 and
    // last at 3, so the result is just 130; silence between sounding bytes is kept.
    const auto last = std::find_if(data.rbegin(), data.rend(), sounding).base();
    // A Mixer sounds a wave's last frame; the classic session of the game and sonomerge-play
    // ends a play one frame earlier.
    return first + 1 < last ? std::vector<uint8_t>(first, last - 1) : std::vector<uint8_t>{};
}

double MedianEffectRmsDbfs(const std::filesystem::path& scratch) {
    const std::filesystem::path dat = testing_support::BuiltProgramFolder() / "dat";
    std::vector<double> levels;
    for (const char* effect :
         {"1.wav", "bye.wav", "nya.wav", "pi.wav", "2.wav", "nn.wav", "kya.wav", "gara.wav", "ken.wav", "get.wav"})
        levels.push_back(testing_support::LevelOfU8(RenderedSound(dat / effect, scratch)).rmsDbfs);
    std::sort(levels.begin(), levels.end());
    // The mean of the fifth and sixth of ten sorted levels; these indices must change if the list
    // of effects does.
    return (levels[4] + levels[5]) / 2;
}

size_t MostSteadySamples(const std::vector<uint8_t>& rendered, const NullSink& sink) {
    std::vector<double> values;
    for (const uint8_t sample : rendered) values.push_back((sample - Silence) / 128.0);
    const double perSample = double(sink.rate) / 11025 * sink.channels;
    // For a 48 kHz stereo sink perSample is about 8.707, so a steady run of 100 rendered samples
    // allows 888 + 8 = 896 values: the run, two rendered samples more, and 8.
    return size_t(double(testing_support::LongestSteadyRun(values)) * perSample + 2 * perSample) + 8;
}

std::optional<size_t> MissingAtStart(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered) {
    // The smallest cut that matches is returned. What the recording holds before or after the
    // sound does not matter, and an empty render gives nothing.
    for (size_t missing = 0; missing <= MostMissingAtStart && missing < rendered.size(); ++missing) {
        if (std::search(recording.begin(), recording.end(), rendered.begin() + static_cast<ptrdiff_t>(missing),
                        rendered.end()) != recording.end())
            return missing;
    }
    return std::nullopt;
}

std::string DescribeMismatch(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered) {
    constexpr ptrdiff_t Piece = 32;
    const std::string sizes = "recorded " + std::to_string(recording.size()) + " bytes, rendered sound " +
                              std::to_string(rendered.size()) + " bytes";
    // Where the part after what may be missing starts to be heard, followed until it parts.
    const auto start = rendered.begin() + static_cast<ptrdiff_t>(std::min(MostMissingAtStart, rendered.size()));
    // Locating the sound takes 32 bytes beyond the part that may be missing, so a render under 331
    // + 32 = 363 bytes gets only the sizes.
    if (rendered.end() - start < Piece) return sizes;
    const auto heard = std::search(recording.begin(), recording.end(), start, start + Piece);
    if (heard == recording.end()) return sizes + "; not heard at all";
    // The comparison stops at the first difference or at whichever range ends first; if that is
    // the recording, the message says so.
    const auto [recorded, expected] = std::mismatch(heard, recording.end(), start, rendered.end());
    const auto at = expected - rendered.begin();
    return sizes + "; heard from recorded byte " + std::to_string(heard - recording.begin()) +
           (recorded == recording.end() ? ", the recording ends at rendered byte "
                                        : ", parts from it at rendered byte ") +
           std::to_string(at) + " (" + std::to_string(at * 1000 / 11025) + " ms)";
}

}  // namespace sound_server
