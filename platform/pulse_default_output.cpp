/*
 * Asks the PulseAudio server for its default sink's name, then for that sink's description, over a
 * connection made for this one question. The calling thread drives the main loop itself, so the
 * callbacks run inside runUntil and fill an Answer on the stack without a lock. Connecting and
 * both requests share one deadline, and each step needs the one before it to have succeeded.
 */
#include "platform/pulse_default_output.h"

#include <pulse/pulseaudio.h>

#include "platform/on_demand_library.h"

#include <chrono>
#include <memory>

// A PulseAudio client function, from libpulse opened at the first call into it.
#define SONOMERGE_PULSE(name) SONOMERGE_ON_DEMAND(::sonomerge::platform::pulseLibrary(), name)

namespace sonomerge::platform {
namespace {

using Clock = std::chrono::steady_clock;
// One allowance for connecting and both requests together: if connecting takes 700 ms, the two
// requests have 300 ms left between them.
constexpr auto kAnswerTime = std::chrono::seconds(1);

struct LoopDeleter {
    void operator()(pa_mainloop* loop) const { SONOMERGE_PULSE(pa_mainloop_free)(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const {
        SONOMERGE_PULSE(pa_context_disconnect)(context);
        SONOMERGE_PULSE(pa_context_unref)(context);
    }
};

// Runs the loop until `done` holds; false when the deadline passes first or the loop fails.
template <typename Done>
bool runUntil(pa_mainloop* loop, Clock::time_point deadline, Done done) {
    while (!done()) {
        // pa_mainloop_prepare takes microseconds, and a negative timeout would make it wait
        // without limit, so nothing at or below zero gets through. One second is 1,000,000, which
        // fits an int.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0 || SONOMERGE_PULSE(pa_mainloop_prepare)(loop, static_cast<int>(left.count())) < 0 ||
            SONOMERGE_PULSE(pa_mainloop_poll)(loop) < 0 || SONOMERGE_PULSE(pa_mainloop_dispatch)(loop) < 0)
            return false;
    }
    return true;
}

// Waits for the operation's callbacks; the operation is released either way.
bool finish(pa_mainloop* loop, Clock::time_point deadline, pa_operation* operation) {
    // A null operation was never started, so there is nothing to wait for or release.
    if (operation == nullptr) return false;
    const bool finished = runUntil(loop, deadline, [operation] {
        return SONOMERGE_PULSE(pa_operation_get_state)(operation) != PA_OPERATION_RUNNING;
    });
    // Cancelling keeps the callback from running later, when the Answer it writes to is gone.
    if (!finished) SONOMERGE_PULSE(pa_operation_cancel)(operation);
    SONOMERGE_PULSE(pa_operation_unref)(operation);
    return finished;
}

struct Answer {
    std::optional<std::string> sinkName;
    std::optional<std::string> description;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* answer) {
    if (info != nullptr && info->default_sink_name != nullptr)
        static_cast<Answer*>(answer)->sinkName = info->default_sink_name;
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* answer) {
    // The list ends with a call of its own that carries a nonzero `last` and no sink; negative
    // means failure.
    if (last == 0 && info != nullptr && info->description != nullptr)
        static_cast<Answer*>(answer)->description = info->description;
}

}  // namespace

std::optional<std::string> pulseDefaultOutputName() {
    if (!pulseLibrary().available()) return std::nullopt;
    const std::unique_ptr<pa_mainloop, LoopDeleter> loop(SONOMERGE_PULSE(pa_mainloop_new)());
    if (!loop) return std::nullopt;
    pa_context* bare =
        SONOMERGE_PULSE(pa_context_new)(SONOMERGE_PULSE(pa_mainloop_get_api)(loop.get()), "audio output list");
    if (bare == nullptr) return std::nullopt;
    if (SONOMERGE_PULSE(pa_context_connect)(bare, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Not connected, so it is only released; ContextDeleter would also disconnect.
        SONOMERGE_PULSE(pa_context_unref)(bare);
        return std::nullopt;
    }
    // Declared after the loop, hence destroyed before it: the context works through the loop's
    // API.
    const std::unique_ptr<pa_context, ContextDeleter> context(bare);

    const Clock::time_point deadline = Clock::now() + kAnswerTime;
    // Also holds for a failed or terminated connection, so the state is checked again after the
    // wait.
    const auto settled = [&context] {
        return !PA_CONTEXT_IS_GOOD(SONOMERGE_PULSE(pa_context_get_state)(context.get())) ||
               SONOMERGE_PULSE(pa_context_get_state)(context.get()) == PA_CONTEXT_READY;
    };
    if (!runUntil(loop.get(), deadline, settled) ||
        SONOMERGE_PULSE(pa_context_get_state)(context.get()) != PA_CONTEXT_READY)
        return std::nullopt;

    Answer answer;
    if (!finish(loop.get(), deadline,
                SONOMERGE_PULSE(pa_context_get_server_info)(context.get(), &onServerInfo, &answer)) ||
        !answer.sinkName)
        return std::nullopt;
    if (!finish(loop.get(), deadline,
                SONOMERGE_PULSE(pa_context_get_sink_info_by_name)(context.get(), answer.sinkName->c_str(), &onSinkInfo,
                                                                  &answer)))
        return std::nullopt;
    return answer.description;
}

}  // namespace sonomerge::platform
