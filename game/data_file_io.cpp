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

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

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
// can leave a mixed file, which is why this is only the way out when no temporary file can be made
// or given the file's owner.
void WriteInPlace(const std::filesystem::path& target, std::string_view bytes, const std::filesystem::path& file) {
    // The links on the way have been followed already: one that shows up now was planted since.
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) throw GameDataError::fromErrno(file, errno);
    WriteAll(fd.get(), bytes, file);
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        throw GameDataError::fromErrno(file, errno);
    if (fd.close() != 0) throw GameDataError::fromErrno(file, errno);
}

// The kernel's rule for links in shared folders (protected_symlinks), kept whether or not the
// system enforces it: in a sticky folder that anyone may write to, only a link of the user's own
// or of the folder's owner is followed. Another user's link there may point anywhere.
bool MayFollow(const std::filesystem::path& path, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || folder.st_uid == link.st_uid;
}

// Gives the new file the old one's owner and group, so that a save never hands another user's
// file to this one (root's saves above all); false when this user may not.
bool KeepOwner(int fd, const struct stat& old) {
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0) return false;
    if (fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

}  // namespace

std::optional<std::filesystem::path> LinkedFile(const std::filesystem::path& file) {
    std::filesystem::path path = file;
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
        if (!MayFollow(path, link)) return std::nullopt;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes) {
    // The link stays a link: its target is replaced, in the target's own folder.
    const std::optional<std::filesystem::path> linked = LinkedFile(file);
    if (!linked) throw GameDataError::fromErrno(file, EACCES);
    const std::filesystem::path& target = *linked;
    FileDescriptor fd;
    std::optional<TemporaryFile> temporary = CreateTemporaryBeside(target, fd);
    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (!temporary || (replacing && !KeepOwner(fd.get(), old))) {
        // A folder that takes no new file may still hold a writable one, which keeps its owner.
        temporary.reset();
        WriteInPlace(target, bytes, file);
        return;
    }

    // A player who changed the file's permissions keeps them (after the owner: a change of owner
    // clears the set-id bits).
    if (replacing) ::fchmod(fd.get(), old.st_mode & 07777);

    WriteAll(fd.get(), bytes, file);
    if (::fsync(fd.get()) != 0) throw GameDataError::fromErrno(file, errno);
    if (fd.close() != 0) throw GameDataError::fromErrno(file, errno);
    if (::rename(temporary->path().c_str(), target.c_str()) != 0) throw GameDataError::fromErrno(file, errno);
    temporary->markRenamed();
    SyncFolder(FolderOf(target), file);
}

void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    const std::optional<std::filesystem::path> target = LinkedFile(file);
    if (!target) return;
    const std::string fileName = target->filename().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(*target), error)) {
        if (IsTemporaryOf(entry.path().filename().string(), fileName) && entry.is_regular_file(error) &&
            !entry.is_symlink(error))
            std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace game
