/*
 * Hands the checked descriptor to a QFile, which closes it from then on.
 */
#include "files/regular_qfile.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

#include "files/regular_file.h"

namespace sonomerge::files {

bool OpenRegularFile(QFile& file, const QString& path) {
    const int fd = OpenRegularFile(QFile::encodeName(path).constData());
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // Set after close(), which may itself change errno.
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace sonomerge::files
