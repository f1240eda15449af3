#pragma once
// The decoder thread of a Mixer with a device: it keeps the rings of the Mixer's streams full,
// waking a few times in each device buffer's time (and at once for a new stream). Neither the
// callback nor the owner waits for its decoding: it holds its own reference to each stream it
// fills, so a stream taken off its list may still be filled once, and is freed with that
// reference, on this thread.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sonomerge::detail {

class StreamVoice;

class StreamFeeder {
public:
    explicit StreamFeeder(std::chrono::microseconds period);
    // Stops the thread and waits for it.
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    void Add(std::shared_ptr<StreamVoice> voice);
    // The thread takes no new fill of the voice.
    void Remove(const StreamVoice* voice);

private:
    void Run();

    const std::chrono::microseconds period_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<StreamVoice>> voices_;
    bool stopping_ = false;
    bool added_ = false;  // a stream came since the thread last looked
    std::thread thread_;
};

}  // namespace sonomerge::detail
