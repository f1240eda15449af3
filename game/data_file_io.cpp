#include "data_file_io.h"

#include "game_data_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now so that a failing close can be reported; returns the close's result.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!renamed_)
            ::unlink(path_.c_str());
    }

    const std::filesystem::path& path() const { return path_; }
    void markRenamed() { renamed_ = true; }

private:
    std::filesystem::path path_;
    bool renamed_ = false;
};

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw GameDataError::fromErrno(file, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The rename is only durable once the folder entry itself is on disk.
void SyncFolder(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        throw GameDataError::fromErrno(file, errno);
    // Some file systems cannot sync a folder; the rename has happened all the same.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throw GameDataError::fromErrno(file, errno);
}

}  // namespace

void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes)
{
    TemporaryFile temporary(file.string() + "." + std::to_string(::getpid()) + ".tmp");
    FileDescriptor fd(::open(temporary.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid())
        throw GameDataError::fromErrno(file, errno);

    // A player who changed the file's permissions keeps them.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);

    WriteAll(fd.get(), bytes, file);
    if (::fsync(fd.get()) != 0)
        throw GameDataError::fromErrno(file, errno);
    if (fd.close() != 0)
        throw GameDataError::fromErrno(file, errno);
    if (::rename(temporary.path().c_str(), file.c_str()) != 0)
        throw GameDataError::fromErrno(file, errno);
    temporary.markRenamed();
    SyncFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."), file);
}

}  // namespace game
