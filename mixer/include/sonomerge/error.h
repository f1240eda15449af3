#pragma once

#include <stdexcept>

#include "sonomerge/export.h"

namespace sonomerge {

// Every mixer failure; it carries the message text only.
class SONOMERGE_API ESonomergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sonomerge
