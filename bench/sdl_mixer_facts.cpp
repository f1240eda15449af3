// What SDL_mixer 2.6 does for the rows of docs/mixer.md's comparison, measured on SDL's dummy
// driver (or whichever SDL_AUDIODRIVER names): which sound files Mix_LoadWAV and Mix_LoadMUS
// read (the kinds the suite's loading tests write with libsndfile), the channels it allocates,
// the shape of its fades and of a volume change in the mixed stream (Mix_SetPostMix), how three
// channels are summed, and the thread its completions come on. Prints one line per fact.

#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/mixer/sound_file_writer.h"

namespace {

// A buffer of 1,024 frames lasts about 23.2 ms at this rate, so a 100 ms fade spans only four or
// five callbacks. A quarter of the level is a whole number, 4,096, which lets Transition look for
// it by exact comparison.
constexpr int Rate = 44100;
constexpr int DeviceFrames = 1024;
constexpr int16_t Level = 16384;

// ---- sound files ----

struct FileKind {
    // Also the stem of the file's name in ReportFiles, so it must hold no slash.
    const char* name;
    int format;
    // Sets the length too: WriteSound writes rate / 2 frames, 5,512 of them at 11,025 Hz.
    int rate;
    // Rewrites a written file's bytes into the variant the row names, or leaves them.
    std::string (*rewrite)(std::string);
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// loader opens it.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Little-endian, as RIFF stores its sizes: 0x124 becomes the bytes 24 01 00 00. It overwrites four
// bytes that must already be there.
void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // From the highest byte down. The cast to uint8_t keeps a byte of 0x80 or more from being
    // sign-extended over the bits already gathered.
    for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The chunk named `id` of a RIFF image, header included; nothing when it is missing.
std::optional<std::string> Chunk(const std::string& wav, const char* id) {
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". The loop goes on only while
    // a whole 8-byte chunk header is left to read.
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = Get32(wav, at + 4);
        // Chunks are padded to an even length and the size field leaves the pad byte out: a body
        // of 5 bytes takes 8 + 5 + 1 = 14. The id must be four characters long, hence the space in
        // "fmt ".
        if (wav.compare(at, 4, id) == 0) return wav.substr(at, 8 + size + (size & 1));
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// ffmpeg writing to a pipe cannot go back to fill in the sizes.
std::string AsWrittenToAPipe(std::string wav) {
    // Only the two size fields change, the RIFF one at offset 4 and the one right after the "data"
    // id; the samples stay as they were written.
    Put32(wav, 4, 0xFFFFFFFF);
    const size_t data = wav.find("data");
    if (data != std::string::npos) Put32(wav, data + 4, 0xFFFFFFFF);
    return wav;
}

std::string DataBeforeFormat(std::string wav) {
    const auto format = Chunk(wav, "fmt ");
    const auto data = Chunk(wav, "data");
    if (!format || !data) throw std::runtime_error("a WAV without its fmt or data chunk");
    // Keeps the 12-byte header and these two chunks and drops the others, so the RIFF size has to
    // be written anew. It leaves out its own first 8 bytes: with 88,200 bytes of samples and a
    // 16-byte fmt body, 12 + 88,208 + 24 - 8 = 88,236.
    std::string moved = wav.substr(0, 12) + *data + *format;
    Put32(moved, 4, uint32_t(moved.size() - 8));
    return moved;
}

// Printed in this order. Opus has no 44,100 Hz mode, so its row is written at 48,000.
const FileKind Kinds[] = {
    {"WAV 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, nullptr},
    {"WAV 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, nullptr},
    {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, nullptr},
    {"WAV 32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, nullptr},
    {"WAV 32-bit float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, nullptr},
    {"WAV 64-bit float", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, nullptr},
    {"WAVE_FORMAT_EXTENSIBLE 24-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, nullptr},
    {"RF64 32-bit", SF_FORMAT_RF64 | SF_FORMAT_PCM_32, 44100, nullptr},
    {"WAV written to a pipe", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, AsWrittenToAPipe},
    {"WAV, data chunk before fmt", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, DataBeforeFormat},
    {"FLAC 16-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, nullptr},
    {"FLAC 24-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, nullptr},
    {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, nullptr},
    {"Ogg Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, nullptr},
    {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, nullptr},
};

// Half a second of the tests' stereo tones.
void WriteSound(const std::filesystem::path& path, const FileKind& kind) {
    testing_support::WriteSoundFile(path, {kind.format, 2, kind.rate},
                                    testing_support::Tones(size_t(kind.rate) / 2, 2, kind.rate));
    if (kind.rewrite) WriteAll(path, kind.rewrite(ReadAll(path)));
}

// The message is copied into the string at once, before a later SDL call can replace it. After a
// success it may be left over from an earlier failure, and is ignored.
std::string Outcome(bool read, const char* what) {
    return read ? "loads it" : std::string("refuses (\"") + what + "\")";
}

void ReportFiles(const std::filesystem::path& folder) {
    for (const FileKind& kind : Kinds) {
        // The same extension for all kinds, so the name's ending cannot tell a loader which format
        // it has been given.
        const std::filesystem::path path = folder / (std::string(kind.name) + ".snd");
        WriteSound(path, kind);
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        const std::string asChunk = Outcome(chunk != nullptr, Mix_GetError());
        // Null after a refusal, which Mix_FreeChunk and Mix_FreeMusic both accept.
        Mix_FreeChunk(chunk);
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        const std::string asMusic = Outcome(music != nullptr, Mix_GetError());
        Mix_FreeMusic(music);
        std::printf("file %-30s Mix_LoadWAV %s; Mix_LoadMUS %s\n", kind.name, asChunk.c_str(), asMusic.c_str());
    }
}

// The resident memory of the process, in bytes.
long ResidentBytes() {
    long pages = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, in pages: 2,500 resident
    // pages of 4,096 bytes are 10,240,000 bytes.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Five minutes of FLAC: music opened with Mix_LoadMUS is read as it plays, a chunk is decoded whole.
void ReportStreaming(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "five-minutes.flac";
    testing_support::WriteSoundFile(path, {testing_support::FlacPcm16, 2, Rate},
                                    testing_support::Tones(300 * size_t(Rate), 2, Rate));

    const long beforeMusic = ResidentBytes();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    const long opened = ResidentBytes() - beforeMusic;
    // Time for the audio thread to start decoding. The baseline stays the one from before the
    // opening, so the second figure includes the first.
    if (music && Mix_PlayMusic(music, 0) == 0) SDL_Delay(200);
    const long playing = ResidentBytes() - beforeMusic;
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    // A new baseline once the music is freed, so that what it left resident is not charged to the
    // chunk.
    const long beforeChunk = ResidentBytes();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    const long decoded = ResidentBytes() - beforeChunk;
    // The chunk's own size in the device's format, about 52.9 MB here. The resident growth can
    // differ from it, as the allocator may reuse pages it already holds.
    const double held = chunk ? chunk->alen / 1e6 : 0;
    Mix_FreeChunk(chunk);
    std::printf(
        "streaming 300 s of 44,100 Hz stereo FLAC (%.1f MB as samples): Mix_LoadMUS adds %.1f MB, %.1f MB once "
        "playing; Mix_LoadWAV adds %.1f MB, its chunk %.1f MB\n",
        300.0 * Rate * 4 / 1e6, double(opened) / 1e6, double(playing) / 1e6, double(decoded) / 1e6, held);
}

// ---- the mixed stream ----

std::mutex heardLock;
std::vector<int16_t> heard;  // left channel of every frame mixed since the last Listen()

// Called on SDL's audio thread while the main thread clears and copies, hence the lock. A frame is
// two 16-bit samples, 4 bytes, so a callback of 4,096 bytes adds 1,024 entries. The left channel
// is enough, since ConstantStereo puts the same value in both.
void PostMix(void*, Uint8* stream, int bytes) {
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    const std::lock_guard lock(heardLock);
    for (int i = 0; i < bytes / 4; ++i) heard.push_back(samples[2 * i]);
}

void Listen() {
    const std::lock_guard lock(heardLock);
    heard.clear();
}

// A copy, because the callback goes on appending to the vector while the caller examines the
// result.
std::vector<int16_t> Heard() {
    const std::lock_guard lock(heardLock);
    return heard;
}

// The mixed stream's frames while `calls` run and `ms` more pass.
template <typename Calls>
std::vector<int16_t> Record(Calls calls, Uint32 ms) {
    // Cleared before the calls, not after, so that the start of the change they cause is not lost.
    Listen();
    calls();
    SDL_Delay(ms);
    return Heard();
}

// All zeros when the level never left its start, or when it jumped to the end level with nothing
// between.
struct Shape {
    size_t frames = 0;  // from the first frame off the level before to the first at the level after
    size_t steps = 0;   // distinct levels on the way
};

// From 0 to 16384, the frames 0 0 4096 4096 8192 16384 give 3 frames and 2 steps. If the end level
// never comes, the count runs to the end of the recording.
Shape Transition(const std::vector<int16_t>& frames, int from, int to) {
    const auto first = std::find_if(frames.begin(), frames.end(), [&](int16_t s) { return s != from; });
    if (first == frames.end()) return {};
    const auto last = std::find(first, frames.end(), int16_t(to));
    std::vector<int16_t> levels(first, last);
    // std::unique drops only neighbouring repeats, so equal levels must first be brought together.
    std::sort(levels.begin(), levels.end());
    return {size_t(last - first), size_t(std::unique(levels.begin(), levels.end()) - levels.begin())};
}

std::string Ms(size_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", 1000.0 * double(frames) / Rate);
    return text;
}

std::vector<int16_t> ConstantStereo(int16_t value, int frames) {
    return std::vector<int16_t>(size_t(frames) * 2, value);
}

// SDL_mixer plays straight from the vector and copies nothing: it must outlive the chunk and must
// not be resized meanwhile. Mix_FreeChunk leaves the samples to the vector.
Mix_Chunk* RawChunk(std::vector<int16_t>& samples) {
    Mix_Chunk* chunk =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), Uint32(samples.size() * sizeof samples[0]));
    if (!chunk) throw std::runtime_error(std::string("SDL_mixer: ") + Mix_GetError());
    return chunk;
}

void ReportFades(Mix_Chunk* level) {
    // Looped without end, so the channel is still at the full level when the fade out below
    // begins. The 300 ms leave room for the 100 ms fade and the wait for the next callback.
    const Shape in = Transition(Record([&] { Mix_FadeInChannel(0, level, -1, 100); }, 300), 0, Level);
    std::printf("fade Mix_FadeInChannel 100 ms: silence to the level in %s, %zu levels (one a callback of %d frames)\n",
                Ms(in.frames).c_str(), in.steps, DeviceFrames);
    const Shape out = Transition(Record([] { Mix_FadeOutChannel(0, 100); }, 300), Level, 0);
    std::printf("fade Mix_FadeOutChannel 100 ms: the level to silence in %s, %zu levels\n", Ms(out.frames).c_str(),
                out.steps);
}

void ReportVolumeChange(Mix_Chunk* level) {
    Mix_Volume(0, MIX_MAX_VOLUME);
    Mix_PlayChannel(0, level, -1);
    // The level must already be sounding when the recording starts: leading silence differs from
    // Level, and Transition would take it for the start of the change.
    SDL_Delay(100);
    // A volume of 32 out of 128 turns 16,384 into exactly 4,096, the end level searched for.
    const std::vector<int16_t> frames = Record([] { Mix_Volume(0, MIX_MAX_VOLUME / 4); }, 100);
    const Shape change = Transition(frames, Level, Level / 4);
    std::printf("smoothing Mix_Volume to a quarter: the level to a quarter in %zu frames (%zu levels between)\n",
                change.frames, change.steps);
    // The channel is still looping at a quarter, so that is the level it starts from.
    const Shape stop = Transition(Record([] { Mix_HaltChannel(0); }, 100), Level / 4, 0);
    std::printf("smoothing Mix_HaltChannel: to silence in %zu frames\n", stop.frames);
    // A channel keeps its volume after it is halted, and ReportSum plays on channel 0 next.
    Mix_Volume(0, MIX_MAX_VOLUME);
}

// Tells the order of clamping by the result. Clamped after each channel, 30000 + 30000 stops at
// 32767 and the third brings it to 2767; clamped once at the end, 60000 - 30000 gives 30000.
void ReportSum() {
    std::vector<int16_t> high = ConstantStereo(30000, Rate / 4);
    std::vector<int16_t> low = ConstantStereo(-30000, Rate / 4);
    Mix_Chunk* a = RawChunk(high);
    Mix_Chunk* b = RawChunk(high);
    Mix_Chunk* c = RawChunk(low);
    Mix_PlayChannel(0, a, -1);
    Mix_PlayChannel(1, b, -1);
    Mix_PlayChannel(2, c, -1);
    // A callback may fall between the three play calls, so the recording waits until all of them
    // are sounding.
    SDL_Delay(100);
    const std::vector<int16_t> frames = Record([] {}, 100);
    // Halted and freed before the return, since the samples the chunks point at are locals of this
    // function.
    Mix_HaltChannel(-1);
    SDL_Delay(100);
    Mix_FreeChunk(a);
    Mix_FreeChunk(b);
    Mix_FreeChunk(c);
    std::printf("sum 30000 + 30000 - 30000 on channels 0, 1, 2: %d (clamped once: 30000)\n",
                frames.empty() ? 0 : int(frames.back()));
}

// Zero stands for "not called yet". Atomic, because the callback may set it on another thread
// while the main one polls.
std::atomic<SDL_threadID> finishedOn{0};

void ReportCompletionThread(Mix_Chunk* level) {
    Mix_ChannelFinished([](int) { finishedOn = SDL_ThreadID(); });
    // The half-second sample is cut off after 50 ms; the loop below then polls for up to 100 x 10
    // ms, one second, before it gives up.
    Mix_PlayChannelTimed(0, level, 0, 50);
    for (int i = 0; i < 100 && finishedOn == 0; ++i) SDL_Delay(10);
    // Removed before main halts the channels, which would call it again, this time from the main
    // thread.
    Mix_ChannelFinished(nullptr);
    std::printf("completion Mix_ChannelFinished called on %s\n", finishedOn == 0 ? "no thread (never called)"
                                                                 : finishedOn == SDL_ThreadID()
                                                                     ? "the program's thread"
                                                                     : "another thread (the audio thread)");
}

void ReportChannels() {
    // An argument of -1 only asks for the count and changes nothing.
    std::printf("channels after Mix_OpenAudioDevice: %d\n", Mix_AllocateChannels(-1));
    std::printf("channels Mix_AllocateChannels(4096) gives %d\n", Mix_AllocateChannels(4096));
    // Back to a small number; ReportSum needs channels 0 to 2.
    Mix_AllocateChannels(8);
}

void ReportResampling(const std::filesystem::path& folder) {
    // A 22,050 Hz file opened on a 44,100 Hz device: the chunk's length says it was converted at load.
    const FileKind half{"22050", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, nullptr};
    const std::filesystem::path path = folder / "half-rate.wav";
    WriteSound(path, half);
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    // Converted at load, the 11,025 frames come to about 22,050; left at their own rate they would
    // stay 11,025. A frame is 4 bytes in the device's format.
    if (chunk)
        std::printf("resampling a 22,050 Hz file of 11,025 frames loads as %u frames at %d Hz\n", chunk->alen / 4,
                    Rate);
    Mix_FreeChunk(chunk);
}

}  // namespace

int main() {
    // The last argument, 0, keeps a driver already named in the environment. It has to come before
    // SDL_Init, which reads the variable.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return std::fprintf(stderr, "SDL: %s\n", SDL_GetError()), 1;
    // Returns the decoders that are ready. One that is absent does not end the run; it is printed
    // as "no".
    const int decoders = Mix_Init(MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_OPUS);
    std::printf("decoders Mix_Init: FLAC %s, MP3 %s, Ogg %s, Opus %s\n", decoders & MIX_INIT_FLAC ? "yes" : "no",
                decoders & MIX_INIT_MP3 ? "yes" : "no", decoders & MIX_INIT_OGG ? "yes" : "no",
                decoders & MIX_INIT_OPUS ? "yes" : "no");
    // With 0 as the allowed changes, SDL converts for the hardware and does not alter the format,
    // so PostMix can count on 16-bit stereo at Rate.
    if (Mix_OpenAudioDevice(Rate, AUDIO_S16SYS, 2, DeviceFrames, nullptr, 0) != 0)
        return std::fprintf(stderr, "SDL_mixer: %s\n", Mix_GetError()), 1;
    std::printf("driver %s, %d Hz 16-bit stereo, %d-frame buffers\n", SDL_GetCurrentAudioDriver(), Rate, DeviceFrames);

    std::string pattern = (std::filesystem::temp_directory_path() / "sdl_mixer_facts.XXXXXX").string();
    // Replaces the X's in the string itself, which is why the pattern is not const.
    if (!mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
    const std::filesystem::path folder = pattern;
    int status = 0;
    try {
        ReportFiles(folder);
        ReportResampling(folder);
        ReportStreaming(folder);
        ReportChannels();
        // Installed only after the file reports, whose music would otherwise be gathered in heard
        // as well.
        Mix_SetPostMix(PostMix, nullptr);
        std::vector<int16_t> levelSamples = ConstantStereo(Level, Rate / 2);
        Mix_Chunk* level = RawChunk(levelSamples);
        // The order matters: the fades start from a silent channel 0 and leave it silent, and the
        // volume report then starts it again at full volume.
        ReportFades(level);
        ReportVolumeChange(level);
        ReportSum();
        ReportCompletionThread(level);
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_FreeChunk(level);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        status = 1;
    }
    // Reached after a failure too, so the temporary folder goes either way.
    std::filesystem::remove_all(folder);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    return status;
}
