// SDL's list of outputs read over and over, SDL's audio started anew again and again, while on
// the server an output comes and goes, becomes the default and stops being it, and the default's
// volume changes. Each change makes SDL's PulseAudio thread replace what it knows of the default;
// under ASan a read of what it freed shows at once.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/sdl_outputs.h"
#include "sound_server.h"

namespace platform = sonomerge::platform;

namespace sound_server {
namespace {

constexpr const char* PassingSink = "passing";

// Changes the server's outputs on a thread of its own until it is destroyed.
class OutputsComingAndGoing {
public:
    explicit OutputsComingAndGoing(const SoundServer& server) : thread_([this, &server] { run(server); }) {}
    ~OutputsComingAndGoing() {
        stop_ = true;
        thread_.join();
    }
    OutputsComingAndGoing(const OutputsComingAndGoing&) = delete;
    OutputsComingAndGoing& operator=(const OutputsComingAndGoing&) = delete;

    int rounds() const { return rounds_; }

private:
    void run(const SoundServer& server) {
        for (int round = 0; !stop_; ++round) {
            const std::string volume = round % 2 == 0 ? "50%" : "60%";
            std::string module =
                server.pactl({"load-module", "module-null-sink", std::string("sink_name=") + PassingSink,
                              "sink_properties=device.description=Passing"});
            module.erase(module.find_last_not_of("\n") + 1);
            server.pactl({"set-default-sink", PassingSink});
            server.pactl({"set-sink-volume", PassingSink, volume});
            server.pactl({"set-default-sink", DefaultSinkName});
            for (int change = 0; change < 4; ++change)
                server.pactl({"set-sink-volume", DefaultSinkName, change % 2 == 0 ? volume : "55%"});
            server.pactl({"unload-module", module});
            ++rounds_;
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

class DeviceListOnServer : public ::testing::Test {
protected:
    DeviceListOnServer() : server_(SpeakersAndHeadphones(), DefaultSinkName) { server_.useInThisProcess(); }

    SoundServer server_;
};

// Names listed once each, the default (when SDL knows it yet) first and alone marked.
::testing::AssertionResult WellFormed(const std::vector<platform::SdlOutput>& outputs) {
    const std::set<std::string> known = {"Speakers", "Headphones", "Passing"};
    std::set<std::string> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const platform::SdlOutput& output = outputs[i];
        if (!known.contains(output.name)) return ::testing::AssertionFailure() << "unknown output " << output.name;
        if (!seen.insert(output.name).second) return ::testing::AssertionFailure() << output.name << " listed twice";
        if (output.isDefault && i != 0)
            return ::testing::AssertionFailure() << "default " << output.name << " listed at " << i;
    }
    if (!seen.contains("Speakers") || !seen.contains("Headphones"))
        return ::testing::AssertionFailure() << "a lasting output is missing";
    return ::testing::AssertionSuccess();
}

TEST_F(DeviceListOnServer, ListStaysWholeWhileOutputsComeAndGo) {
    constexpr int Starts = 30;
    int listsWithDefault = 0;
    OutputsComingAndGoing changes(server_);
    for (int start = 0; start < Starts; ++start) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // Each start lists until the server has gone through one more round of changes.
        const int round = changes.rounds();
        do {
            const std::vector<platform::SdlOutput> outputs = platform::listSdlOutputs();
            ASSERT_TRUE(WellFormed(outputs));
            listsWithDefault += outputs.front().isDefault ? 1 : 0;
        } while (changes.rounds() == round);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    EXPECT_GT(listsWithDefault, 0) << "the default output was never named";
}

}  // namespace
}  // namespace sound_server
