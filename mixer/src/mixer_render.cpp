// An offline Mixer's output, made on request: its own driver's time passes only here.
#include "mixer_state.h"
#include "platform/window_dispatch.h"
#include "sonomerge/mixer.h"

namespace sonomerge {
namespace detail {

void MixerState::Render(uint8_t* out, std::size_t count) {
    MixSession& session = *session_;
    // Only this session's messages: the thread's other mixers keep their own time.
    offline_->advance(out, count, [&session] {
        if (session.callbackWindow) platform::DispatchWindowMessages(session.callbackWindow);
    });
    RethrowFailure();
}

}  // namespace detail

namespace {

std::size_t FrameBytes(const MixSession& session) { return session.format.blockAlign; }

}  // namespace

std::vector<std::byte> Mixer::render(std::size_t frames) {
    if (!state_->Offline()) throw Error(Errc::InvalidArgument, "Only an offline mixer renders");
    std::vector<std::byte> out(frames * FrameBytes(state_->Session()));
    render(out);
    return out;
}

void Mixer::render(std::span<std::byte> out) {
    if (!state_->Offline()) throw Error(Errc::InvalidArgument, "Only an offline mixer renders");
    const std::size_t frameBytes = FrameBytes(state_->Session());
    if (out.size() % frameBytes != 0)
        throw Error(Errc::InvalidArgument, "A render holds whole frames of " + std::to_string(frameBytes) + " bytes");
    state_->Render(reinterpret_cast<uint8_t*>(out.data()), out.size());
}

uint64_t Mixer::renderedFrames() const {
    const platform::OfflineDriver* offline = state_->Offline();
    return offline ? offline->elapsed() / FrameBytes(state_->Session()) : 0;
}

}  // namespace sonomerge
