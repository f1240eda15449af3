#include "data_file_io.h"

#include "game_data_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now so that a failing close can be reported; returns the close's result.
    int close() {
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
    ~TemporaryFile() {
        if (!renamed_) ::unlink(path_.c_str());
    }

    const std::filesystem::path& path() const { return path_; }
    void markRenamed() { renamed_ = true; }

private:
    std::filesystem::path path_;
    bool renamed_ = false;
};

constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::string_view NameLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// "<file>.<random letters>.tmp": nobody can guess it to plant a link there before the save.
std::filesystem::path UnpredictableTemporaryName(const std::filesystem::path& file) {
    static std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, NameLetters.size() - 1);
    std::string name = file.filename().string() + ".";
    for (int i = 0; i < 12; ++i) name += NameLetters[letter(random)];
    name += TemporarySuffix;
    return file.parent_path() / name;
}

// A temporary file made beside `file` that did not exist before (O_EXCL: a name that is already
// there, a planted link included, is never opened); nullopt when none can be made.
std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& file, FileDescriptor& fd) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path path = UnpredictableTemporaryName(file);
        fd = FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid()) return std::optional<TemporaryFile>(std::in_place, std::move(path));
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// A save's temporary file: the file's name, a dot, letters or digits, ".tmp".
bool IsTemporaryOf(const std::string& name, const std::string& fileName) {
    if (name.size() <= fileName.size() + 1 + TemporarySuffix.size() || !name.starts_with(fileName + ".") ||
        !name.ends_with(TemporarySuffix))
        return false;
    const std::string_view middle =
        std::string_view(name).substr(fileName.size() + 1, name.size() - fileName.size() - 1 - TemporarySuffix.size());
    return std::all_of(middle.begin(), middle.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw GameDataError::fromErrno(file, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The rename is only durable once the folder entry itself is on disk.
void SyncFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) throw GameDataError::fromErrno(file, errno);
    // Some file systems cannot sync a folder; the rename has happened all the same.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) throw GameDataError::fromErrno(file, errno);
}

// Overwrites the file's bytes and cuts it to their length, flushed to disk: a crash in between
// can leave a mixed file, which is why this is only the way out when no temporary file can be made.
void WriteInPlace(const std::filesystem::path& target, std::string_view bytes, const std::filesystem::path& file) {
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) throw GameDataError::fromErrno(file, errno);
    WriteAll(fd.get(), bytes, file);
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        throw GameDataError::fromErrno(file, errno);
    if (fd.close() != 0) throw GameDataError::fromErrno(file, errno);
}

}  // namespace

std::filesystem::path LinkedFile(const std::filesystem::path& file) {
    std::filesystem::path path = file;
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes) {
    // The link stays a link: its target is replaced, in the target's own folder.
    const std::filesystem::path target = LinkedFile(file);
    FileDescriptor fd;
    std::optional<TemporaryFile> temporary = CreateTemporaryBeside(target, fd);
    if (!temporary) {
        // A folder that takes no new file may still hold a writable one.
        WriteInPlace(target, bytes, file);
        return;
    }

    // A player who changed the file's permissions keeps them.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);

    WriteAll(fd.get(), bytes, file);
    if (::fsync(fd.get()) != 0) throw GameDataError::fromErrno(file, errno);
    if (fd.close() != 0) throw GameDataError::fromErrno(file, errno);
    if (::rename(temporary->path().c_str(), target.c_str()) != 0) throw GameDataError::fromErrno(file, errno);
    temporary->markRenamed();
    SyncFolder(target.has_parent_path() ? target.parent_path() : std::filesystem::path("."), file);
}

void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path target = LinkedFile(file);
    const std::string fileName = target.filename().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             target.has_parent_path() ? target.parent_path() : std::filesystem::path("."), error)) {
        if (IsTemporaryOf(entry.path().filename().string(), fileName) && entry.is_regular_file(error) &&
            !entry.is_symlink(error))
            std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace game
