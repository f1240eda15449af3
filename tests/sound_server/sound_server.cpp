#include "sound_server.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/whole_files.h"

namespace sound_server {
namespace {

using namespace std::chrono_literals;

// How long a server, its session manager or a recorder may take to come up: a guard against one
// that never does, long enough for a machine whose two cores are busy with the rest of the suite.
constexpr auto StartLimit = 60s;

using testing_support::ReadFileBytes;

int RunToEnd(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
             const std::filesystem::path& outFile) {
    return RunProgram(std::move(argv), ChildOptions().withEnvironment(environment).withOutput(outFile)).code;
}

// A line its writer has finished, or nothing yet.
bool HoldsALine(const std::filesystem::path& file) {
    return std::filesystem::exists(file) && ReadFileBytes(file).find('\n') != std::string::npos;
}

}  // namespace

std::vector<NullSink> SpeakersAndHeadphones() {
    return {{"speakers", "Speakers", "s16le", 44100, 2}, {"headphones", "Headphones", "u8", 11025, 1}};
}

std::vector<NullSink> DesktopSpeakersAndHeadphones() {
    return {{"speakers", "Speakers", "float32le", 48000, 2}, {"headphones", "Headphones", "float32le", 48000, 2}};
}

std::vector<NullSink> SixteenBitSpeakersAndHeadphones() {
    return {{"speakers", "Speakers", "s16le", 48000, 2}, {"headphones", "Headphones", "s16le", 48000, 2}};
}

void WriteByteExactIni(const std::filesystem::path& configFolder, const std::string& text) {
    // A section may come again: each key is looked up in every one of its name.
    std::ofstream(configFolder / "SONOMERGE.INI") << text << "\n[general]\nDeviceBufferMs=93\n";
}

SoundServer::SoundServer(std::vector<NullSink> sinks, std::string defaultSink, ServerKind kind,
                         SessionManager sessionManager)
    : kind_(kind), sinks_(std::move(sinks)), defaultSink_(std::move(defaultSink)), folder_(temp_.path()) {
    // Only what the tests need: the clients' socket and the sinks. No session bus, no
    // hardware, no idle exit, no autospawn of another server by a client. The sinks never
    // rewind, so that their monitors hear exactly what they played.
    std::ofstream config(folder_ / "server.pa");
    config << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << (folder_ / "native").string()
           << "\n";
    for (const NullSink& sink : sinks_) {
        config << "load-module module-null-sink norewinds=1 sink_name=" << sink.name
               << " sink_properties=device.description=" << sink.description;
        if (!sink.format.empty()) config << " format=" << sink.format;
        if (sink.rate != 0) config << " rate=" << sink.rate;
        if (sink.channels != 0) config << " channels=" << sink.channels;
        config << "\n";
    }
    config << "set-default-sink " << defaultSink_ << "\n";
    config.close();
    std::ofstream(folder_ / "client.conf") << "autospawn = no\nenable-shm = no\n";
    // PipeWire, its session manager and its PulseAudio layer under a session bus of their own,
    // all in the session's process group: a signal to the group reaches every one of them.
    std::ofstream(folder_ / "pipewire.sh")
        << "echo $$ > script.pid\n"
           "pipewire &\n"
        << (sessionManager == SessionManager::Held
                ? "(while [ -e hold-session-manager ]; do sleep 0.05; done; exec wireplumber) &\n"
                : "wireplumber &\n")
        << "pipewire-pulse &\n"
           "trap 'wait; exit 0' TERM\n"
           "wait\n";
    std::filesystem::create_directory(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    if (sessionManager == SessionManager::Held) std::ofstream(folder_ / "hold-session-manager");
    start();
}

SoundServer::~SoundServer() { stop(); }

void SoundServer::start() {
    if (running()) return;
    server_ = kind_ == ServerKind::PulseAudio ? spawnPulseAudio() : spawnPipeWire();
    const bool answers = WaitFor(
        [this] {
            if (server_->ended()) {
                server_.reset();
                throw std::runtime_error("the sound server ended at start:\n" + ReadFileBytes(folder_ / "server.log"));
            }
            return RunToEnd({"pactl", "info"}, clientEnvironment(), "/dev/null") == 0;
        },
        StartLimit);
    if (!answers) {
        stop(true);
        throw std::runtime_error("the sound server does not answer:\n" + ReadFileBytes(folder_ / "server.log"));
    }
    if (kind_ != ServerKind::PipeWire) return;
    try {
        addPipeWireSinks();
    } catch (...) {
        stop(true);  // a constructor that throws leaves no server behind
        throw;
    }
}

std::map<std::string, std::string> SoundServer::serverEnvironment() const {
    return {
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()}, {"HOME", folder_.string()},
        {"XDG_CONFIG_HOME", (folder_ / "config").string()},  {"XDG_STATE_HOME", (folder_ / "state").string()},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},           {"DISABLE_RTKIT", "1"},
    };
}

std::filesystem::path SoundServer::pulseSocket() const {
    return kind_ == ServerKind::PulseAudio ? folder_ / "native" : folder_ / "runtime" / "pulse" / "native";
}

std::unique_ptr<ChildProcess> SoundServer::spawnPulseAudio() const {
    // As root it runs without --system: -n and the file load only our modules. Blocks go
    // over the socket (no shared memory): shared memfd blocks trip an assertion in the
    // server under heavy load. Not real-time either, so that a busy machine cannot get it
    // killed for its CPU time.
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "-F", (folder_ / "server.pa").string(), "--exit-idle-time=-1",
                                 "--daemonize=no", "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes",
                                 "--realtime=no", "--high-priority=no", "--log-target=stderr"},
        ChildOptions().withEnvironment(serverEnvironment()).withErrors(folder_ / "server.log"));
}

std::unique_ptr<ChildProcess> SoundServer::spawnPipeWire() {
    const std::filesystem::path scriptPid = folder_ / "script.pid";
    std::filesystem::remove(scriptPid);
    auto session = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-run-session", "--", "sh", "-c", "cd \"$0\" && exec sh pipewire.sh",
                                 folder_.string()},
        ChildOptions().withEnvironment(serverEnvironment()).withErrors(folder_ / "server.log").withOwnProcessGroup());
    if (!WaitFor([&] { return HoldsALine(scriptPid) || session->ended(); }, StartLimit) || !HoldsALine(scriptPid)) {
        session->signalGroup(SIGKILL);
        session->wait();
        throw std::runtime_error("PipeWire did not start:\n" + ReadFileBytes(folder_ / "server.log"));
    }
    return session;
}

void SoundServer::addPipeWireSinks() const {
    for (const NullSink& sink : sinks_) {
        std::vector<std::string> load{"load-module", "module-null-sink", "sink_name=" + sink.name,
                                      "sink_properties=device.description=" + sink.description};
        if (!sink.format.empty()) load.push_back("format=" + sink.format);
        if (sink.rate != 0) load.push_back("rate=" + std::to_string(sink.rate));
        if (sink.channels != 0) load.push_back("channels=" + std::to_string(sink.channels));
        pactl(load);
    }
    if (!std::filesystem::exists(folder_ / "hold-session-manager")) setPipeWireDefault();
}

void SoundServer::startSessionManager() {
    std::filesystem::remove(folder_ / "hold-session-manager");
    setPipeWireDefault();
}

void SoundServer::setPipeWireDefault() const {
    // Asked again until the session manager, which may still be starting, has taken it.
    const auto isDefault = [this] {
        pactl({"set-default-sink", defaultSink_});
        return WaitFor([this] { return pactl({"get-default-sink"}) == defaultSink_ + "\n"; }, 500ms);
    };
    if (!WaitFor(isDefault, StartLimit))
        throw std::runtime_error("PipeWire did not take " + defaultSink_ + " as its default");
}

void SoundServer::stop(bool crash) {
    if (!running()) return;
    if (kind_ == ServerKind::PulseAudio) {
        server_->stop(crash ? SIGKILL : SIGTERM, 5s);
    } else {
        // By the session's group, never by process ids kept in files: one whose program has
        // ended may be another program's by now, on a machine that starts many.
        server_->signalGroup(crash ? SIGKILL : SIGTERM);
        if (!server_->waitFor(5s)) {
            server_->signalGroup(SIGKILL);
            server_->wait();
        }
    }
    server_.reset();
}

std::map<std::string, std::string> SoundServer::clientEnvironment() const {
    return {
        {"PULSE_SERVER", "unix:" + pulseSocket().string()},
        {"PULSE_CLIENTCONFIG", (folder_ / "client.conf").string()},
        {"PULSE_COOKIE", (folder_ / "cookie").string()},
        {"SDL_AUDIODRIVER", "pulseaudio"},
    };
}

void SoundServer::useInThisProcess() const {
    for (const auto& [name, value] : clientEnvironment()) setenv(name.c_str(), value.c_str(), 1);
}

std::string SoundServer::pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::filesystem::path out = folder_ / "pactl.out";
    RunToEnd(argv, clientEnvironment(), out);
    return ReadFileBytes(out);
}

const NullSink& SoundServer::sink(const std::string& name) const {
    for (const NullSink& sink : sinks_)
        if (sink.name == name) return sink;
    throw std::invalid_argument("no sink " + name);
}

std::vector<SinkInput> SoundServer::sinkInputs() const {
    std::map<std::string, std::string> sinkNames;  // by index
    std::istringstream sinksText(pactl({"list", "short", "sinks"}));
    for (std::string index, name, rest; sinksText >> index >> name && std::getline(sinksText, rest);)
        sinkNames[index] = name;
    std::vector<SinkInput> inputs;
    std::istringstream inputsText(pactl({"list", "short", "sink-inputs"}));
    for (std::string index, sink, rest; inputsText >> index >> sink && std::getline(inputsText, rest);)
        inputs.push_back({std::stoi(index), sinkNames[sink]});
    return inputs;
}

MonitorRecording::MonitorRecording(const SoundServer& server, const NullSink& sink)
    : file_(server.folder() / ("monitor-" + sink.name + ".raw")) {
    const auto sourceOutputs = [&server] { return server.pactl({"list", "short", "source-outputs"}); };
    const std::string before = sourceOutputs();
    // Small fragments: parec writes what it has been sent, and a stop loses what is still
    // at the server.
    parec_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--device=" + sink.name + ".monitor", "--latency-msec=10", "--raw",
                                 "--format=" + sink.format, "--rate=" + std::to_string(sink.rate),
                                 "--channels=" + std::to_string(sink.channels)},
        ChildOptions().withEnvironment(server.clientEnvironment()).withOutput(file_));
    // Recording from the moment the monitor has its reader.
    if (!WaitFor([&] { return sourceOutputs() != before; }, StartLimit))
        throw std::runtime_error("parec did not start on " + sink.name);
}

MonitorRecording::~MonitorRecording() { parec_->stop(SIGINT, 5s); }

std::vector<uint8_t> MonitorRecording::stop() {
    // What the sink played last is still on its way to parec.
    std::this_thread::sleep_for(100ms);
    parec_->stop(SIGINT, 5s);
    const std::string bytes = ReadFileBytes(file_);
    return {bytes.begin(), bytes.end()};
}

}  // namespace sound_server
