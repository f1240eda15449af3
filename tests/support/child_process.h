#pragma once
// Programs started by tests: with variables of their own over this process's environment,
// their output into files, stopped by their process id.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Starts argv[0] (looked up in PATH when it has no slash) with the variables added to or
// replacing ours, its standard output into outFile and its standard error into errFile when
// they are given. Throws when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
            const std::filesystem::path& outFile = {}, const std::filesystem::path& errFile = {});
// Whether the program has ended; it is reaped then.
bool HasEnded(pid_t pid);
// Waits for the program's end; its exit code, -1 when a signal ended it.
int WaitForExit(pid_t pid);
// Sends the signal, and SIGKILL when the program has not ended after a few seconds; reaped.
void StopProcess(pid_t pid, int signalNumber);

// Waits for the condition, checking every few milliseconds; false when the time ran out.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace testing_support
