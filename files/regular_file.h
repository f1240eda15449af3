#pragma once
// Opening a file that is to be read to its end. A FIFO, a device or a folder never ends or
// never answers, so a reader takes only regular files, and the open never waits for a writer.

namespace sonomerge::files {

// A read-only, close-on-exec descriptor of path when it names a regular file (links followed),
// owned by the caller; -1 with errno set otherwise. Anything that is not a regular file fails
// with ENOENT, so that callers report it the way they report a missing file.
int OpenRegularFile(const char* path);

}  // namespace sonomerge::files
