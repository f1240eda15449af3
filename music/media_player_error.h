#pragma once

#include <stdexcept>

namespace toolkit {

// A media player command that could not be carried out; the message says why.
class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace toolkit
