/*
 * Mirrors the engine's queues channel by channel, so that a finished notice, known by its channel
 * and wave, is matched to the completion at the front of its queue. Requests wait in held_ until
 * one without PlayWait places them all. Drops begin at Queued, past the plays counted in retired_,
 * so NoteRetired has to run before them for that count to be current.
 */
#include "play_tracker.h"

#include <algorithm>

namespace sonomerge::detail {
namespace {

size_t QueueLength(const PlayNode* head) {
    size_t length = 0;
    if (head == ClosedChannel()) return 0;
    for (; head; head = head->next) ++length;
    return length;
}

}  // namespace

void PlayTracker::NoteRetired(const MixSession& session) {
    for (int channel = 0; channel < ChannelCountMax; ++channel) {
        const size_t held = QueueLength(session.channels[channel]);
        const size_t known = channels_[channel].size();
        // With 3 plays known here and 1 still queued in the engine, the first 2 are retired and
        // await their notices.
        retired_[channel] = known > held ? known - held : 0;
    }
}

void PlayTracker::Requested(int channel, MixWave* wave, uint32_t flags, uint16_t loops, Completion done) {
    held_.push_back({channel, flags, {wave, loops == LoopForever, std::move(done)}});
    if (flags & PlayWait) return;
    // The engine places every held request, in request order, before this one.
    for (Request& request : held_) Place(std::move(request));
    held_.clear();
}

void PlayTracker::Place(Request request) {
    std::deque<Play>& queue = channels_[request.channel];
    if (request.flags & PlayReplace) queue.erase(Queued(request.channel), queue.end());
    // Checked after a replace has dropped its plays, so that an endless play just dropped does not
    // mark this one.
    if (std::any_of(Queued(request.channel), queue.end(), [](const Play& play) { return play.endless; }))
        request.play.endless = true;
    queue.push_back(std::move(request.play));
}

void PlayTracker::Flushed(int channel) { channels_[channel].erase(Queued(channel), channels_[channel].end()); }

void PlayTracker::Closed(int channel) {
    Flushed(channel);
    std::erase_if(held_, [channel](const Request& request) { return request.channel == channel; });
}

void PlayTracker::WaveFreed(const MixWave* wave) {
    for (int channel = 0; channel < ChannelCountMax; ++channel)
        channels_[channel].erase(std::remove_if(Queued(channel), channels_[channel].end(),
                                                [wave](const Play& play) { return play.wave == wave; }),
                                 channels_[channel].end());
    std::erase_if(held_, [wave](const Request& request) { return request.play.wave == wave; });
}

Completion PlayTracker::Finished(int channel, const MixWave* wave) {
    if (channel < 0 || channel >= ChannelCountMax) return {};
    std::deque<Play>& queue = channels_[channel];
    // A notice whose play was dropped while it was on its way has nothing left to find.
    if (queue.empty() || queue.front().wave != wave) return {};
    Completion done = std::move(queue.front().done);
    queue.pop_front();
    // The play taken off was among those counted, so the count shrinks with the queue and Queued
    // stays on the same play.
    if (retired_[channel] > 0) --retired_[channel];
    return done;
}

// The front play decides for its channel, since Place marks a play queued behind an endless one
// endless too. Requests still in held_ do not count.
bool PlayTracker::Busy() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const std::deque<Play>& queue) { return !queue.empty() && !queue.front().endless; });
}

}  // namespace sonomerge::detail
