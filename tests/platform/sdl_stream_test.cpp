// Streams on SDL's dummy and disk drivers: blocks come back done with their messages,
// pause, reset, position, the recorded bytes (handed to SDL widened to 16 bits), and a device
// that is lost while playing.
// Each case runs in a process of its own (CTest), so it may choose the SDL driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/whole_files.h"
#include "platform/sdl_wave_driver.h"
#include "platform/wave_out.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace platform = sonomerge::platform;

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<WaveHeader*> doneHeaders;

LRESULT deviceCallback(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_DONE) doneHeaders.push_back(reinterpret_cast<WaveHeader*>(lParam));
    return DefWindowProc(window, message, wParam, lParam);
}

// Handles messages until the condition holds; the deadline only stops a broken run.
template <typename Condition>
bool dispatchUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Block {
    Block(size_t length, uint8_t value) : bytes(length, value) {
        header.data = bytes.data();
        header.bufferLength = static_cast<uint32_t>(length);
    }
    Bytes bytes;
    WaveHeader header;
};

class SdlStream : public ::testing::Test {
protected:
    void SetUp() override { doneHeaders.clear(); }
    void TearDown() override {
        if (device != nullptr) {
            EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        }
        DestroyWindow(window);
    }

    void open(uint16_t channels = 1, uint32_t rate = 11025) {
        RegisterClass({"SDL callback", &deviceCallback});
        window = CreateWindow("SDL callback");
        ASSERT_EQ(
            waveOutOpen(sdlWaveDriver(), &device, WAVE_MAPPER, Pcm8Format(channels, rate), window, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
    }
    Block& block(size_t length, uint8_t value) {
        blocks.push_back(std::make_unique<Block>(length, value));
        EXPECT_EQ(waveOutPrepareHeader(device, &blocks.back()->header), MMSYSERR_NOERROR);
        return *blocks.back();
    }
    void writeAll() {
        for (auto& b : blocks) ASSERT_EQ(waveOutWrite(device, &b->header), MMSYSERR_NOERROR);
    }
    std::vector<WaveHeader*> headers() const {
        std::vector<WaveHeader*> all;
        for (const auto& b : blocks) all.push_back(&b->header);
        return all;
    }
    bool allDone() const {
        for (const auto& b : blocks)
            if ((b->header.flags.load() & WHDR_DONE) == 0) return false;
        return true;
    }
    uint32_t position() const {
        uint32_t bytes = 0;
        EXPECT_EQ(waveOutGetPosition(device, &bytes), MMSYSERR_NOERROR);
        return bytes;
    }

    HWND window = nullptr;
    HWAVEOUT device = nullptr;
    std::vector<std::unique_ptr<Block>> blocks;
};

TEST_F(SdlStream, DummyDriverReturnsEveryBlockDoneWithItsMessage) {
    open(2, 22050);
    block(512, 10);
    block(1024, 20);
    block(512, 30);
    writeAll();
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 3; }));
    EXPECT_EQ(doneHeaders, headers());
    EXPECT_TRUE(allDone());
    EXPECT_EQ(position(), 2048u);
}

TEST_F(SdlStream, PausedStreamHoldsItsBlocksUntilRestarted) {
    open();
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    block(256, 1);
    block(256, 2);
    writeAll();
    DispatchPendingMessages();
    EXPECT_TRUE(doneHeaders.empty());
    EXPECT_EQ(position(), 0u);
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 2; }));
    EXPECT_EQ(position(), 512u);
}

TEST_F(SdlStream, ResetReturnsHeldBlocksAtOnceAndZeroesThePosition) {
    open();
    for (uint8_t i = 0; i < 4; ++i) block(4096, i);
    writeAll();
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(allDone());
    EXPECT_EQ(position(), 0u);
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 4; }));
    EXPECT_EQ(doneHeaders, headers());
    for (WaveHeader* header : headers()) EXPECT_EQ(waveOutUnprepareHeader(device, header), MMSYSERR_NOERROR);
}

TEST_F(SdlStream, DiskDriverRecordsTheBlocksBackToBack) {
    const testing_support::TempFolder folder;
    const auto file = folder.path() / "disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    open();
    Block& first = block(700, 0);
    Block& second = block(300, 0);
    for (size_t i = 0; i < first.bytes.size(); ++i) first.bytes[i] = static_cast<uint8_t>(i % 100);
    for (size_t i = 0; i < second.bytes.size(); ++i) second.bytes[i] = static_cast<uint8_t>(200 + i % 50);
    writeAll();
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 2; }));
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;

    Bytes expected = first.bytes;
    expected.insert(expected.end(), second.bytes.begin(), second.bytes.end());
    const std::string bytes = testing_support::ReadFileBytes(file);
    const std::optional<Bytes> narrowed = testing_support::NarrowedFromS16(Bytes(bytes.begin(), bytes.end()));
    // SDL is handed 16-bit samples, each one of the written bytes widened.
    ASSERT_TRUE(narrowed.has_value());
    const Bytes& recorded = *narrowed;
    // Silence until the first block was written, then both blocks, then silence.
    const auto start = std::find_if(recorded.begin(), recorded.end(), [](uint8_t b) { return b != 128; });
    ASSERT_GE(recorded.end() - start, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), start));
    EXPECT_TRUE(std::all_of(start + static_cast<std::ptrdiff_t>(expected.size()), recorded.end(),
                            [](uint8_t b) { return b == 128; }));
}

// The SDL device is taken by the first block, not by the open: a stream that holds nothing
// is no stream at the sound server. The disk driver makes its file when its device opens.
TEST_F(SdlStream, TheFirstBlockWrittenOpensTheSdlDevice) {
    const testing_support::TempFolder folder;
    const auto file = folder.path() / "first.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    open();
    Block& first = block(256, 7);
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_EQ(waveOutWrite(device, &first.header), MMSYSERR_NOERROR);
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 1; }));
}

// The next write opens the device again, so that a sound server that comes back is used;
// /dev/full opens again and fails again, so the late block comes back done as well.
TEST_F(SdlStream, ALostDeviceReturnsItsBlocksAndTheNextWriteOpensItAgain) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    open();
    for (uint8_t i = 0; i < 3; ++i) block(4096, i);
    writeAll();
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 3; }));
    EXPECT_TRUE(allDone());
    // Unplayed, and marked so: the writer knows its plays will not be heard.
    for (WaveHeader* header : headers()) EXPECT_NE(header->flags.load() & WHDR_LOST, 0u);
    Block& late = block(256, 9);
    EXPECT_EQ(waveOutWrite(device, &late.header), MMSYSERR_NOERROR);
    ASSERT_TRUE(dispatchUntil([&] { return doneHeaders.size() == 4; }));
    EXPECT_EQ(doneHeaders.back(), &late.header);
    EXPECT_EQ(late.header.flags.load() & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
}

}  // namespace
