#pragma once
// A session that holds the offline device with all eight channels open, waves loaded from
// memory, and the stream the device is expected to emit.

#include <algorithm>
#include <vector>

#include "engine_probe.h"
#include "platform/riff_file.h"
#include "sonomerge/mixer.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace testing_support {

// The bytes a device should emit: silence with sources added at stream positions.
class ExpectedStream {
public:
    explicit ExpectedStream(size_t length) : sums_(length, 128) {}

    // Adds the first count bytes of source (all of it by default) from position on.
    ExpectedStream& Add(size_t position, const Bytes& source, size_t from = 0, size_t count = SIZE_MAX) {
        count = std::min(count, source.size() - from);
        for (size_t i = 0; i < count && position + i < sums_.size(); ++i) sums_[position + i] += source[from + i] - 128;
        return *this;
    }
    // A play of source by the classic entries: every byte but its last.
    ExpectedStream& Play(size_t position, const Bytes& source) { return Add(position, source, 0, source.size() - 1); }
    // A Mixer's play of source: all of it.
    ExpectedStream& PlayWhole(size_t position, const Bytes& source) { return Add(position, source); }

    Bytes Result() const {
        Bytes bytes(sums_.size());
        for (size_t i = 0; i < sums_.size(); ++i) bytes[i] = uint8_t(std::clamp(sums_[i], 0, 255));
        return bytes;
    }

private:
    std::vector<int> sums_;
};

// Compares streams and names the first byte that differs.
inline ::testing::AssertionResult SameStream(const Bytes& heard, const Bytes& expected) {
    if (heard == expected) return ::testing::AssertionSuccess();
    if (heard.size() != expected.size())
        return ::testing::AssertionFailure() << heard.size() << " bytes heard, " << expected.size() << " expected";
    size_t i = 0;
    while (heard[i] == expected[i]) ++i;
    return ::testing::AssertionFailure() << "byte " << i << " is " << int(heard[i]) << ", expected "
                                         << int(expected[i]);
}

// A Mixer's wave of 8-bit mono samples, loaded from memory.
inline sonomerge::Wave LoadSamples(sonomerge::Mixer& mixer, const Bytes& samples) {
    const Bytes image = WavImage({}, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

// What an offline Mixer renders next, as bytes.
inline Bytes RenderBytes(sonomerge::Mixer& mixer, std::size_t frames) {
    const std::vector<std::byte> bytes = mixer.render(frames);
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    return Bytes(first, first + bytes.size());
}

struct Notice {
    uint64_t time;
    int channel;
    sonomerge::MixWave* wave;
};

class PlayingMixerTest : public OfflineMixerTest {
protected:
    // The notices are kept across tests by their static window procedure: each test starts with none.
    PlayingMixerTest() { Notices().clear(); }
    ~PlayingMixerTest() override {
        if (sonomerge::ClassicSession())
            for (sonomerge::MixWave* wave : waves_) sonomerge::SonomergeFreeWave(session_, wave);
        if (noticeWindow_) platform::DestroyWindow(noticeWindow_);
    }

    void Start(const std::string& ini = "", const sonomerge::SessionConfig* config = nullptr) {
        WriteIni(ini);
        session_ = StartSession(config);
        sonomerge::SonomergeActivate(session_, true);
        sonomerge::SonomergeOpenChannel(session_, 0, sonomerge::ChannelAll);
    }

    sonomerge::MixWave* Wave(const Bytes& samples) {
        const Bytes image =
            WavImage({.channels = session_->Format().channels, .rate = session_->Format().samplesPerSec}, samples);
        platform::MMIOINFO info = MemoryFileOf(image);
        waves_.push_back(sonomerge::SonomergeOpenWave(session_, &info, nullptr, sonomerge::OpenFromMemory));
        return waves_.back();
    }
    // The wave is freed by the test itself.
    void Forget(sonomerge::MixWave* wave) { std::erase(waves_, wave); }

    sonomerge::MixPlayParams Play(int32_t channel, sonomerge::MixWave* wave, uint32_t flags = 0, uint16_t loops = 0,
                                  bool notify = false) {
        sonomerge::MixPlayParams params;
        params.session = session_;
        params.channel = channel;
        params.wave = wave;
        params.flags = flags;
        params.loops = loops;
        params.notifyWindow = notify ? NoticeWindow() : nullptr;
        sonomerge::SonomergePlay(&params);
        return params;
    }

    static Bytes Run(uint32_t bytes) { return platform::offline::advance(bytes); }

    std::vector<sonomerge::PlayNode*> Queue(int channel) const {
        std::vector<sonomerge::PlayNode*> nodes;
        for (sonomerge::PlayNode* node = sonomerge::EngineProbe::Queue(*session_, channel); node; node = node->next)
            nodes.push_back(node);
        return nodes;
    }

    int FreeNodeCount() const { return session_->Channels().FreeNodes(); }

    static std::vector<Notice>& Notices() {
        static std::vector<Notice> notices;
        return notices;
    }

    sonomerge::hMixSession session_ = nullptr;

private:
    platform::HWND NoticeWindow() {
        if (noticeWindow_) return noticeWindow_;
        platform::RegisterClass({"SonomergeTestNotices", &RecordNotice});
        noticeWindow_ = platform::CreateWindow("SonomergeTestNotices");
        return noticeWindow_;
    }
    static platform::LRESULT RecordNotice(platform::HWND, uint32_t message, platform::WPARAM channel,
                                          platform::LPARAM wave) {
        if (message == platform::MM_WOM_DONE)
            Notices().push_back(
                {platform::offline::elapsed(), int(channel), reinterpret_cast<sonomerge::MixWave*>(wave)});
        return 0;
    }

    std::vector<sonomerge::MixWave*> waves_;
    platform::HWND noticeWindow_ = nullptr;
};

}  // namespace testing_support
