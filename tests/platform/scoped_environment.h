/*
 * Remembers a variable's earlier state, applies the wanted one and puts the first back on
 * destruction, with an empty optional meaning "not set" both ways.
 */
#pragma once
// Sets an environment variable for one scope and restores it afterwards.

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        // Copied before Set runs, because changing the environment may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(old_); }
    // A copy would restore the variable a second time.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace testing_support
