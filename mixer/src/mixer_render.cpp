// An offline Mixer's output, made on request: its own driver's time passes only here.
#include <algorithm>
#include <string>

#include "mixer_state.h"
#include "platform/window_dispatch.h"
#include "sonomerge/mixer.h"

namespace sonomerge {
namespace detail {
namespace {

// The most one mix makes: the clock is moved back between two, never inside one.
constexpr std::size_t RenderPieceBytes = std::size_t{1} << 20;

}  // namespace

void MixerState::Render(uint8_t* out, std::size_t count) {
    MixSession& session = *session_;
    // Up to the end of the next play to end, so that its completion is called at its frame; only
    // this session's messages, so that the thread's other mixers keep their own time.
    // A render of nothing still retires a play that ends where it starts.
    std::size_t done = 0;
    do {
        auto piece = std::size_t(Held()->BytesToNextEnd(int64_t(std::min(count - done, RenderPieceBytes))));
        if (!streams_.empty()) piece = FeedStreams(piece);
        session.MixCallback(out + done, piece);
        done += piece;
        if (const platform::HWND window = session.NoticeWindow()) platform::DispatchWindowMessages(window);
    } while (done < count);
    RethrowFailure();
}

}  // namespace detail

namespace {

std::size_t FrameBytes(const MixSession& session) { return session.Format().blockAlign; }

// The offline Mixer's session, for a call on its own thread.
const MixSession& OfflineSession(const detail::MixerState& state) {
    state.CheckThread();
    if (!state.Offline()) throw Error(Errc::InvalidArgument, "Only an offline mixer renders");
    return state.Session();
}

}  // namespace

std::vector<std::byte> Mixer::render(std::size_t frames) {
    const std::size_t frameBytes = FrameBytes(OfflineSession(*state_));
    // Checked before multiplying: the product would wrap into a short render.
    if (frames > std::vector<std::byte>().max_size() / frameBytes)
        throw Error(Errc::InvalidArgument, std::to_string(frames) + " frames of " + std::to_string(frameBytes) +
                                               " bytes are more than a render can hold");
    std::vector<std::byte> out(frames * frameBytes);
    render(out);
    return out;
}

void Mixer::render(std::span<std::byte> out) {
    // A completion may end this Mixer: its state lasts until the render is done.
    const std::shared_ptr<detail::MixerState> state = state_;
    const std::size_t frameBytes = FrameBytes(OfflineSession(*state));
    if (out.size() % frameBytes != 0)
        throw Error(Errc::InvalidArgument, "A render holds whole frames of " + std::to_string(frameBytes) + " bytes");
    state->Render(reinterpret_cast<uint8_t*>(out.data()), out.size());
}

uint64_t Mixer::renderedFrames() const {
    const detail::HeldSession session = state_->Checked();
    return session->MixedBytes() / FrameBytes(*session);
}

}  // namespace sonomerge
