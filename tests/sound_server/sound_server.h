#pragma once
// A private sound server for tests and benchmarks that play through a real one: PulseAudio, or
// PipeWire with its session manager and its PulseAudio layer as Debian 12's desktops run them.
// Null sinks only, its own runtime folder and sockets, started and stopped by process id. Works
// as root. Clients reach it through the environment it gives them, over the PulseAudio protocol.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace sound_server {

struct NullSink {
    std::string name;         // the server's name, e.g. "headphones"
    std::string description;  // what SDL lists, e.g. "Headphones"
    std::string format;       // sample format, e.g. "u8"; empty: the server's default
    int rate = 0;             // 0: the server's default
    int channels = 0;         // 0: the server's default
};

// Two outputs as a desktop may have them: "Speakers" listed first, "Headphones" the default,
// the latter in the mixer's own format (8-bit mono, 11,025 Hz), so nothing is resampled.
std::vector<NullSink> SpeakersAndHeadphones();
inline constexpr const char* DefaultSinkName = "headphones";
// The same two outputs in a desktop's own format: 32-bit float, stereo, 48 kHz.
std::vector<NullSink> DesktopSpeakersAndHeadphones();
// The same two outputs in 16-bit stereo at 48 kHz.
std::vector<NullSink> SixteenBitSpeakersAndHeadphones();

enum class ServerKind { PulseAudio, PipeWire };
// PipeWire's session manager, WirePlumber, which chooses the default output: running from the
// start, or held back until startSessionManager(), as it may still be starting when a desktop
// session's first programs come up.
enum class SessionManager { AtStart, Held };

struct SinkInput {
    int index = -1;
    std::string sinkName;
};

class SoundServer {
public:
    SoundServer(std::vector<NullSink> sinks, std::string defaultSink, ServerKind kind = ServerKind::PulseAudio,
                SessionManager sessionManager = SessionManager::AtStart);
    ~SoundServer();  // stops the server and removes its folder
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server (again, after a stop) and returns once it answers.
    void start();
    // Lets a held WirePlumber start; returns once it has taken the default sink.
    void startSessionManager();
    // Ends the server: SIGKILL, as a crash ends it, or SIGTERM.
    void stop(bool crash = false);
    ServerKind kind() const { return kind_; }
    bool running() const { return server_ != nullptr; }
    pid_t pid() const { return server_ ? server_->pid() : -1; }

    // What a client needs to play on this server and on no other, SDL included.
    std::map<std::string, std::string> clientEnvironment() const;
    // The same for this process: set before SDL's audio starts.
    void useInThisProcess() const;

    // The streams playing on the server now, with the sink each plays on.
    std::vector<SinkInput> sinkInputs() const;
    // Output of a pactl command against this server.
    std::string pactl(const std::vector<std::string>& arguments) const;

    const std::vector<NullSink>& sinks() const { return sinks_; }
    const NullSink& sink(const std::string& name) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::unique_ptr<testing_support::ChildProcess> spawnPulseAudio() const;
    std::unique_ptr<testing_support::ChildProcess> spawnPipeWire();
    // PipeWire's null sinks are made once its PulseAudio layer answers.
    void addPipeWireSinks() const;
    void setPipeWireDefault() const;
    std::map<std::string, std::string> serverEnvironment() const;
    std::filesystem::path pulseSocket() const;

    testing_support::TempFolder temp_;
    ServerKind kind_;
    std::vector<NullSink> sinks_;
    std::string defaultSink_;
    std::filesystem::path folder_;
    std::unique_ptr<testing_support::ChildProcess> server_;  // the server, or the session that runs PipeWire's
};

// Records what one sink plays, from its monitor, with parec in the sink's own format.
class MonitorRecording {
public:
    MonitorRecording(const SoundServer& server, const NullSink& sink);
    ~MonitorRecording();  // stops parec if still running
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Stops parec and returns every byte it recorded.
    std::vector<uint8_t> stop();
    // The file parec writes, growing while it records.
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::unique_ptr<testing_support::ChildProcess> parec_;
};

// Writes SONOMERGE.INI into the folder, with a device buffer long enough that a busy machine
// does not let it run dry during byte-exact comparisons (the default one is measured in the
// benchmarks, and heard whole in the level tests).
void WriteByteExactIni(const std::filesystem::path& configFolder, const std::string& text);

using testing_support::ChildOptions;
using testing_support::ChildProcess;
using testing_support::ExitStatus;
using testing_support::RunProgram;
using testing_support::WaitFor;

}  // namespace sound_server
