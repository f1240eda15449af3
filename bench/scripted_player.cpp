#include "scripted_player.h"

#include <time.h>

#include <cstdio>
#include <exception>
#include <string_view>

namespace scripted {
namespace {

using namespace std::chrono_literals;

constexpr int ChangeRounds = 10;
constexpr int Stalls = 3;
constexpr int Cues = 60;

void Note(const char* event) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", event, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

// The owning thread busy without a break, as while a level loads.
void Busy(std::chrono::milliseconds time) {
    for (const auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;) {}
}

void Changes(ScriptedPlayer& player) {
    // A first round unmeasured: every engine's stream is open and running before the first call.
    player.playLoop();
    player.idle(300ms);
    player.stop();
    player.idle(300ms);
    for (int round = 0; round < ChangeRounds; ++round) {
        Note("play");
        player.playLoop();
        player.idle(300ms);
        Note("volume");
        player.lowerVolume();
        player.idle(300ms);
        Note("stop");
        player.stop();
        player.idle(300ms);
    }
}

void Stall(ScriptedPlayer& player) {
    for (int stall = 0; stall < Stalls; ++stall) {
        player.playLoop();
        player.idle(400ms);
        Note("stall");
        Busy(StallTime);
        Note("resume");
        player.idle(300ms);
        Note("stop");
        player.stop();
        player.idle(200ms);
    }
}

void Dropouts(ScriptedPlayer& player) {
    for (int cue = 0; cue < Cues; ++cue) {
        Note("cue");
        player.playCue();
        // Sounding until its end has been heard; a cue that never ends is not waited for.
        for (const auto end = std::chrono::steady_clock::now() + 2s;
             player.cueSounding() && std::chrono::steady_clock::now() < end;)
            player.idle(1ms);
        player.idle(80ms);
    }
}

}  // namespace

std::vector<int16_t> LevelSamples(int frames) { return std::vector<int16_t>(size_t(frames) * 2, Level); }

int RunScript(int argc, char** argv, const std::function<std::unique_ptr<ScriptedPlayer>()>& make) {
    const std::string_view scenario = argc == 2 ? argv[1] : "";
    void (*run)(ScriptedPlayer&) = scenario == "changes"    ? Changes
                                   : scenario == "stall"    ? Stall
                                   : scenario == "dropouts" ? Dropouts
                                                            : nullptr;
    if (!run) {
        std::fprintf(stderr, "usage: %s changes|stall|dropouts\n", argv[0]);
        return 2;
    }
    try {
        const std::unique_ptr<ScriptedPlayer> player = make();
        run(*player);
        player->idle(200ms);  // what the device still holds is heard before the engine closes
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace scripted
