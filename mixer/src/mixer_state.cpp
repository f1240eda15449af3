#include "mixer_state.h"

#include <cstdio>

#include "error_codes.h"
#include "sonomerge/entries.h"

namespace sonomerge::detail {
namespace {

constexpr const char* NoticeClassName = "SonomergeMixerNotices";

// One session per process, so one Mixer: the notice window's procedure finds it here.
MixerState* liveMixer = nullptr;

platform::LRESULT NoticeProcedure(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
    if (message != platform::MM_WOM_DONE || !liveMixer) return platform::DefWindowProc(window, message, wParam, lParam);
    liveMixer->Finished(int(wParam), reinterpret_cast<const MixWave*>(lParam));
    return 0;
}

uint16_t RateCodeOf(uint32_t rate) {
    switch (rate) {
        case 11025:
            return 11;
        case 22050:
            return 22;
        case 44100:
            return 44;
        default:
            throw Error(Errc::InvalidArgument, "Unsupported output rate " + std::to_string(rate));
    }
}

SessionConfig ConfigOf(const MixerOptions& options) {
    SessionConfig config;
    if (options.stereo) {
        config.flags |= ConfigChannels;
        config.channelCount = 2;
    }
    if (options.rate) {
        config.flags |= ConfigRate;
        config.rateCode = RateCodeOf(*options.rate);
    }
    return config;
}

SessionOverrides OverridesOf(const MixerOptions& options) {
    return {.deviceId = options.output,
            .deviceName = options.outputName,
            .blockCount = options.blockCount,
            .blockLength = options.blockLength};
}

}  // namespace

void MixerState::EndSession::operator()(MixSession* session) const {
    try {
        SonomergeEndSession(session);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

void MixerState::Destroy::operator()(platform::MessageWindow* window) const { platform::DestroyWindow(window); }

MixerState::MixerState(const MixerOptions& options) {
    const SessionConfig config = ConfigOf(options);
    session_.reset(Engine([&] { return StartSession(&config, OverridesOf(options)); }));
    platform::RegisterClass({NoticeClassName, &NoticeProcedure});  // once per process; later calls fail harmlessly
    notices_.reset(platform::CreateWindow(NoticeClassName));
    if (!notices_) throw Error(Errc::Platform, "Failed to create notice window");
    Engine([&] {
        SonomergeActivate(Session(), true);
        if (options.channels != 0) SonomergeOpenChannel(Session(), options.channels, ChannelCount);
    });
    liveMixer = this;
}

MixerState::~MixerState() {
    liveMixer = nullptr;
    try {
        for (MixWave* wave : waves_) SonomergeFreeWave(Session(), wave);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

MixWave* MixerState::Adopt(MixWave* wave) {
    waves_.insert(wave);
    return wave;
}

void MixerState::Free(MixWave* wave) {
    tracker_.NoteRetired(*Session());
    waves_.erase(wave);
    SonomergeFreeWave(Session(), wave);
    tracker_.WaveFreed(wave);
}

void MixerState::Finished(int channel, const MixWave* wave) {
    Completion done = tracker_.Finished(channel, wave);
    if (!done) return;
    try {
        done(channel);
    } catch (...) {
        if (!failure_) failure_ = std::current_exception();
    }
}

void MixerState::RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace sonomerge::detail
