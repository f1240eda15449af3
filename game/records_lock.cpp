#include "records_lock.h"

#include "data_file_io.h"
#include "program_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace game {
namespace {

// The lock is read to learn whether its owner still runs: like the records, it must be a regular
// file or nothing. A FIFO would block that read for ever, a device would never end; a link is
// never one that a game made. Looked at without opening, so nothing there can block.
bool RegularFileOrNothing(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

// Only a lock whose owner has ended is stale, however long the owner has been playing. Anything
// but a regular file at the lock's place is a place where no lock can be made.
std::unique_ptr<QLockFile> TryLock(const QString& path, QLockFile::LockError& error) {
    if (!RegularFileOrNothing(path)) {
        error = QLockFile::PermissionError;
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return lock;
    error = lock->error();
    return nullptr;
}

// One name per records file, so that every copy on those records looks for the same lock.
QString RuntimeLockPath(const std::filesystem::path& target) {
    const QByteArray hash =
        QCryptographicHash::hash(QtPath(std::filesystem::absolute(target)).toUtf8(), QCryptographicHash::Sha1);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/pomlette-") +
           QString::fromLatin1(hash.toHex()) + QStringLiteral(".lock");
}

}  // namespace

RecordsLock::RecordsLock(const std::filesystem::path& recordsFile) {
    // A link that is not to be followed leaves the lock beside the link's own name.
    const std::filesystem::path target = LinkedFile(recordsFile).value_or(recordsFile);
    QLockFile::LockError error = QLockFile::NoError;
    lock_ = TryLock(QtPath(target) + QStringLiteral(".lock"), error);
    if (!lock_ && error != QLockFile::LockFailedError) lock_ = TryLock(RuntimeLockPath(target), error);
    acquired_ = lock_ || error != QLockFile::LockFailedError;
}

}  // namespace game
