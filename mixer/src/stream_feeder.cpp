/*
 * Keeps the streams' rings filled from one background thread: each round copies the list under the
 * lock, fills from the copy unlocked, then sleeps for the period or until a stream is added or the
 * feeder stops.
 */
#include "stream_feeder.h"

#include <algorithm>
#include <utility>

#include "stream_voice.h"

namespace sonomerge::detail {

StreamFeeder::StreamFeeder(std::chrono::microseconds period) : period_(period), thread_([this] { Run(); }) {}

StreamFeeder::~StreamFeeder() {
    {
        const std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StreamFeeder::Add(std::shared_ptr<StreamVoice> voice) {
    {
        const std::lock_guard lock(lock_);
        voices_.push_back(std::move(voice));
        added_ = true;
    }
    wake_.notify_one();
}

void StreamFeeder::Remove(const StreamVoice* voice) {
    const std::lock_guard lock(lock_);
    std::erase_if(voices_, [voice](const std::shared_ptr<StreamVoice>& held) { return held.get() == voice; });
}

void StreamFeeder::Run() {
    std::vector<std::shared_ptr<StreamVoice>> voices;
    for (;;) {
        {
            std::unique_lock lock(lock_);
            if (stopping_) return;
            voices = voices_;
            // Cleared under the same lock as the copy, so a stream added during the fills ends the
            // next wait at once.
            added_ = false;
        }
        for (const std::shared_ptr<StreamVoice>& voice : voices) voice->Fill();
        // Dropped before the wait, or a removed stream would stay alive for up to another period.
        voices.clear();
        std::unique_lock lock(lock_);
        wake_.wait_for(lock, period_, [this] { return stopping_ || added_; });
    }
}

}  // namespace sonomerge::detail
