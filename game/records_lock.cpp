#include "records_lock.h"

#include "data_file_io.h"
#include "program_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QStandardPaths>
#include <cerrno>
#include <string>

namespace game {
namespace {

// One name per records file, so that every copy on those records looks for the same lock.
std::filesystem::path RuntimeLockPath(const std::filesystem::path& target) {
    const QByteArray hash =
        QCryptographicHash::hash(QtPath(std::filesystem::absolute(target)).toUtf8(), QCryptographicHash::Sha1);
    return (QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/pomlette-") +
            QString::fromLatin1(hash.toHex()) + QStringLiteral(".lock"))
        .toStdString();
}

// Like the records, the lock must be a regular file of its own or nothing: a FIFO or a device is
// not to be opened at all, a symbolic link is never one that a game made, and a file with a
// second name (the records themselves, say) would take the holder's note. Looked at without
// opening, so nothing there can block.
bool OwnRegularFile(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_nlink == 1; }

bool OwnRegularFileOrNothing(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    return OwnRegularFile(status);
}

bool SameFile(int descriptor, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && OwnRegularFile(held) &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Who holds it, in the first lines a QLockFile writes, for a person who finds the file; the lock
// holds without the note.
void NoteTheHolder(int descriptor) {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string note = std::to_string(::getpid()) + "\npomlette\n" + host + "\n";
    if (::ftruncate(descriptor, 0) != 0) return;
    const ssize_t written = ::write(descriptor, note.data(), note.size());
    static_cast<void>(written);
}

}  // namespace

RecordsLock::RecordsLock(const std::filesystem::path& recordsFile) {
    // A link that is not to be followed leaves the lock beside the link's own name.
    const std::filesystem::path target = LinkedFile(recordsFile).value_or(recordsFile);
    int error = tryTake(target.string() + ".lock");
    if (error != 0 && error != EWOULDBLOCK) error = tryTake(RuntimeLockPath(target));
    acquired_ = error != EWOULDBLOCK;
}

RecordsLock::~RecordsLock() {
    if (descriptor_ < 0) return;
    ::unlink(held_.c_str());
    ::close(descriptor_);
}

// The kernel drops the lock when its holder ends, however it ends, so a file left by a copy that
// died holds nobody. Nothing is synced to disk: the lock lives only as long as its holder.
int RecordsLock::tryTake(const std::filesystem::path& lockFile) {
    for (;;) {
        if (!OwnRegularFileOrNothing(lockFile)) return EPERM;
        const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (descriptor < 0) return errno;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            return error;
        }
        // The holder before may have removed the file between our open and our lock, or something
        // other than a regular file may have been put in its place, or a second name given to it.
        if (!SameFile(descriptor, lockFile)) {
            ::close(descriptor);
            continue;
        }
        NoteTheHolder(descriptor);
        held_ = lockFile;
        descriptor_ = descriptor;
        return 0;
    }
}

}  // namespace game
