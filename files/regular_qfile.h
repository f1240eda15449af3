#pragma once
// Regular files for Qt's readers (see regular_file.h).

class QFile;
class QString;

namespace sonomerge::files {

// Opens file read-only on path when it names a regular file, or returns false with errno set.
bool OpenRegularFile(QFile& file, const QString& path);

}  // namespace sonomerge::files
