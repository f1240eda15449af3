#pragma once

#include <stdexcept>

namespace sonomerge {

// Every mixer failure; it carries the message text only.
class ESonomergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sonomerge
