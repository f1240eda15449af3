#include "records_lock.h"

#include "data_file_io.h"
#include "program_folder.h"

#include <QCryptographicHash>
#include <QStandardPaths>

namespace game {
namespace {

// Only a lock whose owner has ended is stale, however long the owner has been playing.
std::unique_ptr<QLockFile> TryLock(const QString& path, QLockFile::LockError& error) {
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
    const std::filesystem::path target = LinkedFile(recordsFile);
    QLockFile::LockError error = QLockFile::NoError;
    lock_ = TryLock(QtPath(target) + QStringLiteral(".lock"), error);
    if (!lock_ && error != QLockFile::LockFailedError) lock_ = TryLock(RuntimeLockPath(target), error);
    acquired_ = lock_ || error != QLockFile::LockFailedError;
}

}  // namespace game
