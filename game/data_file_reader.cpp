/*
 * Hands out bytes from the view pending_, which peek() refills through refill() once it is empty;
 * ended_, once set, makes every later peek() return End.
 */
#include "data_file_reader.h"

#include "game_data_error.h"
#include "files/regular_file.h"

#include <cerrno>
#include <unistd.h>

namespace game {
namespace {

constexpr char EndOfFileMark = '\x1A';

}  // namespace

DataFileReader::DataFileReader(const std::filesystem::path& file)
    : file_(file), fd_(sonomerge::files::OpenRegularFile(file.c_str())) {
    if (fd_ < 0) throw GameDataError::fromErrno(file, errno);
}

// The bytes are viewed, not copied, so they must outlive the reader; fd_ stays -1.
DataFileReader::DataFileReader(std::string_view bytes) : pending_(bytes) {}

DataFileReader::~DataFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

int DataFileReader::peek() {
    if (ended_ || (pending_.empty() && !refill())) return End;
    if (pending_.front() == EndOfFileMark) {
        ended_ = true;
        return End;
    }
    // Without the cast, byte 0xFF could come out as -1, which is End, instead of 255.
    return static_cast<unsigned char>(pending_.front());
}

bool DataFileReader::refill() {
    if (fd_ < 0) {
        ended_ = true;
        return false;
    }
    for (;;) {
        // Overwrites what pending_ viewed, so call this only when pending_ is empty.
        const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw GameDataError::fromErrno(file_, errno);
        if (count == 0) {
            ended_ = true;
            return false;
        }
        pending_ = std::string_view(buffer_.data(), static_cast<std::size_t>(count));
        return true;
    }
}

}  // namespace game
