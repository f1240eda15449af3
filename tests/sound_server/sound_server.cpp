#include "sound_server.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "whole_files.h"

namespace sound_server {
namespace {

using namespace std::chrono_literals;

using testing_support::ReadFileBytes;

int RunToEnd(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
             const std::filesystem::path& outFile) {
    return RunProgram(std::move(argv), ChildOptions().withEnvironment(environment).withOutput(outFile)).code;
}

}  // namespace

std::vector<NullSink> SpeakersAndHeadphones() {
    return {{"speakers", "Speakers", "s16le", 44100, 2}, {"headphones", "Headphones", "u8", 11025, 1}};
}

SoundServer::SoundServer(std::vector<NullSink> sinks, std::string defaultSink)
    : sinks_(std::move(sinks)), defaultSink_(std::move(defaultSink)), folder_(temp_.path()) {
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
    std::filesystem::create_directory(folder_ / "runtime");
    start();
}

SoundServer::~SoundServer() { stop(); }

void SoundServer::start() {
    if (running()) return;
    const std::map<std::string, std::string> environment = {
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
        {"HOME", folder_.string()},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
    };
    // As root it runs without --system: -n and the file load only our modules. Blocks go
    // over the socket (no shared memory): shared memfd blocks trip an assertion in the
    // server under heavy load. Not real-time either, so that a busy machine cannot get it
    // killed for its CPU time.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "-F", (folder_ / "server.pa").string(), "--exit-idle-time=-1",
                                 "--daemonize=no", "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes",
                                 "--realtime=no", "--high-priority=no", "--log-target=stderr"},
        ChildOptions().withEnvironment(environment).withErrors(folder_ / "server.log"));
    const bool answers = WaitFor(
        [this] {
            if (server_->ended()) {
                server_.reset();
                throw std::runtime_error("the sound server ended at start:\n" + ReadFileBytes(folder_ / "server.log"));
            }
            return RunToEnd({"pactl", "info"}, clientEnvironment(), "/dev/null") == 0;
        },
        15s);
    if (!answers) {
        stop(true);
        throw std::runtime_error("the sound server does not answer:\n" + ReadFileBytes(folder_ / "server.log"));
    }
}

void SoundServer::stop(bool crash) {
    if (server_) server_->stop(crash ? SIGKILL : SIGTERM, 5s);
    server_.reset();
}

std::map<std::string, std::string> SoundServer::clientEnvironment() const {
    return {
        {"PULSE_SERVER", "unix:" + (folder_ / "native").string()},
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
    if (!WaitFor([&] { return sourceOutputs() != before; }, 10s))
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
