// The offline driver's stream on simulated time: which byte is emitted when, block-done
// messages, pause, reset, position and the clock.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/clock.h"
#include "platform/offline_audio.h"
#include "platform/wave_driver.h"
#include "platform/wave_out.h"

namespace platform = sonomerge::platform;

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

// One block-done message as the window procedure saw it. Comparing whole records checks which
// stream and block it named and at which simulated byte it was handled; doneAt builds the expected
// counterpart.
struct Done {
    uint64_t time;  // simulated bytes when the message was handled
    WPARAM device;
    WaveHeader* header;
    bool operator==(const Done&) const = default;
};

std::vector<Done> doneMessages;
// Called for each block-done message, with the finished header; may write more.
void (*onDone)(WaveHeader*) = nullptr;
HWAVEOUT handlerDevice = nullptr;  // the open stream, for handlers

// Notes the time and the header before it calls onDone, so a handler that writes or closes the
// stream cannot disturb the record.
LRESULT deviceCallback(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message != MM_WOM_DONE) return DefWindowProc(window, message, wParam, lParam);
    auto* header = reinterpret_cast<WaveHeader*>(lParam);
    doneMessages.push_back({offline::elapsed(), wParam, header});
    if (onDone != nullptr) onDone(header);
    return 0;
}

// 8-bit PCM samples are unsigned, so silence is the midpoint 128 and not 0.
Bytes silence(size_t count) { return Bytes(count, 128); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A block whose bytes count up from `first`, prepared on the device.
struct Block {
    // The header points into this block's own vector and the stream is given the header's address,
    // so a block must stay where it is and keep its size while the stream holds it.
    Block(HWAVEOUT device, size_t length, uint8_t first) : bytes(length) {
        std::iota(bytes.begin(), bytes.end(), first);
        header.data = bytes.data();
        header.bufferLength = static_cast<uint32_t>(length);
        EXPECT_EQ(waveOutPrepareHeader(device, &header), MMSYSERR_NOERROR);
    }
    Bytes bytes;
    WaveHeader header;
};

class OfflineStream : public ::testing::Test {
protected:
    void SetUp() override {
        doneMessages.clear();
        onDone = nullptr;
        // Must come before the open below, which asks for the active driver.
        offline::install();
        RegisterClass({"Offline callback", &deviceCallback});
        window = CreateWindow("Offline callback");
        ASSERT_EQ(waveOutOpen(activeWaveDriver(), &device, 0, Pcm8Format(1, 11025), window, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        // onDone is a plain function pointer and cannot reach the fixture, so handlers get the
        // stream from this copy.
        handlerDevice = device;
    }
    void TearDown() override {
        // A test that closes the stream itself sets `device` to null to skip this. The stream goes
        // before the window its messages are posted to, and the driver last.
        if (device != nullptr) waveOutClose(device);
        DestroyWindow(window);
        offline::uninstall();
    }

    // Counts bytes played from blocks since the stream was opened or last reset. Silence does not
    // count, neither with nothing written nor during a pause, whereas offline::elapsed() counts
    // every byte emitted.
    uint32_t position() const {
        uint32_t bytes = 0;
        EXPECT_EQ(waveOutGetPosition(device, &bytes), MMSYSERR_NOERROR);
        return bytes;
    }
    Done doneAt(uint64_t time, Block& block) const { return {time, reinterpret_cast<WPARAM>(device), &block.header}; }

    HWND window = nullptr;
    HWAVEOUT device = nullptr;
};

TEST_F(OfflineStream, EmitsSilenceWithNothingWrittenAndItsPositionStays) {
    EXPECT_EQ(offline::advance(5), silence(5));
    EXPECT_EQ(position(), 0u);
    EXPECT_EQ(offline::elapsed(), 5u);
}

TEST_F(OfflineStream, PlaysWrittenBlocksInOrderThenSilence) {
    Block first(device, 4, 1);
    Block second(device, 3, 50);
    ASSERT_EQ(waveOutWrite(device, &first.header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &second.header), MMSYSERR_NOERROR);
    // Masks out the prepared flag: a waiting block is in the queue and not done.
    EXPECT_EQ(first.header.flags.load() & (WHDR_DONE | WHDR_INQUEUE), WHDR_INQUEUE);

    // Nine bytes are asked for and 4 + 3 = 7 are written, so two bytes of silence follow.
    EXPECT_EQ(offline::advance(9), (Bytes{1, 2, 3, 4, 50, 51, 52} + silence(2)));
    EXPECT_EQ(position(), 7u);
    EXPECT_EQ(doneMessages, (std::vector<Done>{doneAt(4, first), doneAt(7, second)}));
    // Exact this time: the queue flag is gone and the block stays prepared, so it could be written
    // again as it is.
    EXPECT_EQ(first.header.flags.load(), WHDR_PREPARED | WHDR_DONE);
}

TEST_F(OfflineStream, AnswersEachBlockDoneBeforeTheNextByte) {
    // The handler writes the block again at once: the stream has no gap.
    static int rewrites = 0;
    // The counter is static because a lambda that becomes a plain function pointer can capture
    // nothing. It is set back here so that a repeated run starts from 0.
    rewrites = 0;
    onDone = [](WaveHeader* header) {
        if (rewrites++ < 2) waveOutWrite(handlerDevice, header);
    };
    Block block(device, 3, 10);
    waveOutWrite(device, &block.header);
    // The first write and two rewrites give 3 * 3 = 9 bytes without a gap; the third message finds
    // the counter at 2 and writes nothing, so the tenth byte is silent.
    EXPECT_EQ(offline::advance(10), (Bytes{10, 11, 12, 10, 11, 12, 10, 11, 12} + silence(1)));
    EXPECT_EQ(doneMessages, (std::vector<Done>{doneAt(3, block), doneAt(6, block), doneAt(9, block)}));
}

TEST_F(OfflineStream, PauseHoldsTheBlockAndThePosition) {
    Block block(device, 4, 1);
    waveOutWrite(device, &block.header);
    EXPECT_EQ(offline::advance(2), (Bytes{1, 2}));
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    // Time goes on during the pause: 5 bytes have elapsed while the position stays at 2.
    EXPECT_EQ(offline::advance(3), silence(3));
    EXPECT_EQ(position(), 2u);
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    EXPECT_EQ(offline::advance(3), (Bytes{3, 4, 128}));
    // Two bytes before the pause, three during it and two after it: the block is finished at 2 + 3
    // + 2 = 7.
    EXPECT_EQ(doneMessages, (std::vector<Done>{doneAt(7, block)}));
}

TEST_F(OfflineStream, ResetReturnsEveryHeldBlockAndStartsCountingAgain) {
    Block first(device, 4, 1);
    Block second(device, 4, 20);
    waveOutWrite(device, &first.header);
    waveOutWrite(device, &second.header);
    offline::advance(2);
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(position(), 0u);
    // The done flags are set by the reset itself, before any message about them has been handled.
    EXPECT_NE(first.header.flags.load() & WHDR_DONE, 0u);
    EXPECT_NE(second.header.flags.load() & WHDR_DONE, 0u);
    // Posted by the reset, handled before the next byte.
    EXPECT_EQ(offline::advance(1), silence(1));
    // Both carry time 2, the moment of the reset, although the second block never played a byte.
    EXPECT_EQ(doneMessages, (std::vector<Done>{doneAt(2, first), doneAt(2, second)}));

    // The reset leaves the block prepared, so it can be written again at once and plays from its
    // first byte.
    waveOutWrite(device, &first.header);
    EXPECT_EQ(offline::advance(4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(position(), 4u);
}

// A 16-bit stream's silence is 0, and its messages wait for a whole frame: a reset answered
// between the bytes of a frame would have the blocks re-mixed from the frame's start.
TEST_F(OfflineStream, SixteenBitStreamIsSilentAtZeroAndHandlesMessagesBetweenFrames) {
    // Only one stream can be open at a time, so the fixture's 8-bit stream has to go first.
    waveOutClose(device);
    ASSERT_EQ(waveOutOpen(activeWaveDriver(), &device, 0, PcmFormat(2, 11025, 16), window, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    Block block(device, 8, 1);
    waveOutWrite(device, &block.header);
    // A frame here is 2 channels of 2 bytes, so three bytes stop inside the first frame.
    EXPECT_EQ(offline::advance(3), (Bytes{1, 2, 3}));
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(offline::advance(1), Bytes(1, 0));
    // Reset after byte 3, but handled at 4, once the silent fourth byte has completed the frame.
    EXPECT_EQ(doneMessages, (std::vector<Done>{doneAt(4, block)}));
    EXPECT_EQ(offline::advance(4), Bytes(4, 0));
    waveOutClose(device);
    device = nullptr;
    EXPECT_EQ(offline::advance(2), Bytes(2, 0));  // the silence of the stream last opened
}

TEST_F(OfflineStream, PlaysTheBytesAsTheyWereWhenWritten) {
    Block block(device, 2, 1);
    waveOutWrite(device, &block.header);
    // Changed after the write but before it is played. The output still has 2 there, so the stream
    // plays its own copy of the data.
    block.bytes[1] = 99;
    EXPECT_EQ(offline::advance(2), (Bytes{1, 2}));
}

TEST_F(OfflineStream, RefusesMisusedHeaders) {
    Block block(device, 2, 1);
    WaveHeader unprepared;
    uint8_t byte = 0;
    // Data and length are valid, so the missing preparation is the only reason left to refuse this
    // header.
    unprepared.data = &byte;
    unprepared.bufferLength = 1;
    EXPECT_EQ(waveOutWrite(device, &unprepared), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutWrite(device, nullptr), MMSYSERR_INVALPARAM);
    ASSERT_EQ(waveOutWrite(device, &block.header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(device, &block.header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &block.header), WAVERR_STILLPLAYING);
    offline::advance(2);
    EXPECT_EQ(waveOutUnprepareHeader(device, &block.header), MMSYSERR_NOERROR);
    // Unpreparing clears only the prepared flag; the done flag stays, and the next write is
    // refused.
    EXPECT_EQ(block.header.flags.load(), WHDR_DONE);
    EXPECT_EQ(waveOutWrite(device, &block.header), WAVERR_UNPREPARED);
}

TEST_F(OfflineStream, OpensOneStreamAtATimeAndForgetsClosedHandles) {
    HWAVEOUT second = nullptr;
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), &second, 0, Pcm8Format(1, 11025), nullptr, 0), MMSYSERR_ALLOCATED);
    // A stream is already open here too, so this result shows that the null pointer is checked
    // before the device is found to be in use.
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 0, Pcm8Format(1, 11025), nullptr, 0), MMSYSERR_INVALPARAM);

    Block block(device, 4, 1);
    waveOutWrite(device, &block.header);
    // Closing with a block still queued returns the block as done, much as a reset does.
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_NE(block.header.flags.load() & WHDR_DONE, 0u);
    uint32_t bytes = 0;
    EXPECT_EQ(waveOutGetPosition(device, &bytes), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(device, &block.header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
    device = nullptr;
    EXPECT_EQ(offline::advance(2), silence(2));
    // The close has freed the device, and WAVE_MAPPER is accepted in place of device number 0.
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), &device, WAVE_MAPPER, Pcm8Format(1, 11025), window, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
}

TEST_F(OfflineStream, AHandlerMayCloseTheStreamMidRun) {
    // Runs inside offline::advance, after byte 2 of 4; the run has to go on without its stream and
    // fill the rest with silence.
    onDone = [](WaveHeader*) { waveOutClose(handlerDevice); };
    Block block(device, 2, 1);
    waveOutWrite(device, &block.header);
    EXPECT_EQ(offline::advance(4), (Bytes{1, 2, 128, 128}));
    device = nullptr;
}

// With 8-bit samples a second is channels * rate bytes, so the expected time is bytes * 1000 /
// (channels * rate), rounded down. At 11025 Hz mono, 11 bytes are 0.998 ms and read as 0, while 12
// bytes are 1.09 ms and read as 1. The longest case gives 4,000,000,000 / 44100 = 90702.9, which
// reads as 90702; that product is already too large for a signed 32-bit integer.
struct ClockCase {
    uint16_t channels;
    uint32_t rate;
    uint32_t bytes;
    uint32_t milliseconds;
};

class OfflineClock : public ::testing::TestWithParam<ClockCase> {
protected:
    void TearDown() override {
        waveOutClose(device);
        offline::uninstall();
    }
    HWAVEOUT device = nullptr;
};

TEST_P(OfflineClock, ReadsSimulatedTimeInWholeMilliseconds) {
    const ClockCase& c = GetParam();
    offline::install();
    // Opened without a window: these cases write no blocks and need no messages.
    ASSERT_EQ(waveOutOpen(activeWaveDriver(), &device, 0, Pcm8Format(c.channels, c.rate), nullptr, 0),
              MMSYSERR_NOERROR);
    EXPECT_EQ(timeGetTime(), 0u);
    offline::advance(c.bytes);
    EXPECT_EQ(timeGetTime(), c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineClock,
                         ::testing::Values(ClockCase{1, 11025, 11, 0}, ClockCase{1, 11025, 12, 1},
                                           ClockCase{1, 11025, 11025, 1000}, ClockCase{2, 22050, 44, 0},
                                           ClockCase{2, 22050, 45, 1}, ClockCase{2, 44100, 88200, 1000},
                                           ClockCase{1, 44100, 4'000'000, 90702}));

TEST(SystemClock, RunsOnTheMonotonicClockWhenNoOfflineDriverIsInstalled) {
    offline::install();
    // No stream is open in this simulation; the clock then counts 11025 bytes to the second, so
    // this is 5000 ms.
    offline::advance(11025 * 5);
    EXPECT_EQ(timeGetTime(), 5000u);
    offline::uninstall();
    const uint32_t first = timeGetTime();
    offline::install();  // a new simulation starts its clock at 0 again
    EXPECT_EQ(timeGetTime(), 0u);
    offline::uninstall();
    EXPECT_GE(timeGetTime() - first, 0u);
    // A clock that ran backwards would fail here as well, since the unsigned difference would come
    // out close to 2^32.
    EXPECT_LT(timeGetTime() - first, 60'000u);
}

}  // namespace
