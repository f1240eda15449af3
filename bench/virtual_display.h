#pragma once
// An X server of its own for a benchmark: Xvfb on a free display number, stopped by its process id.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Runs an X client to its end; its exit code, its output in out when given.
    int Run(const std::vector<std::string>& argv, std::string* out = nullptr) const;
    // The value of DISPLAY for its clients, e.g. ":1".
    const std::string& name() const { return name_; }

private:
    std::filesystem::path numberFile_;
    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace bench
