/*
 * Checks both forms of OpenRegularFile, the one that returns a file descriptor and the one that
 * opens a QFile. Plain files and links to them must open, while a missing path and the kinds
 * listed in NonRegularFiles must fail with errno set to ENOENT. Each test makes its files in a
 * TempFolder of its own and closes the descriptors it gets.
 */
#include "files/regular_file.h"
#include "files/regular_qfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>

#include "tests/support/temp_folder.h"
#include "tests/support/non_regular_files.h"

namespace {

using testing_support::NonRegularFile;
using testing_support::TempFolder;

TEST(RegularFile, OpensForBlockingReads) {
    TempFolder folder;
    const std::string path = folder.write("plain.txt", "abc");
    const int fd = sonomerge::files::OpenRegularFile(path.c_str());
    ASSERT_GE(fd, 0);
    // Masking with both flags and comparing with O_RDONLY demands read-only access and, at the
    // same time, that O_NONBLOCK is off, so reads on the descriptor block as usual.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY);
    // Close-on-exec keeps the descriptor from leaking into programs the process starts.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[4] = {};
    // The buffer has room for one byte more than the file holds, so a result of 3 shows that
    // nothing follows the text.
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 3);
    ::close(fd);
}

TEST(RegularFile, LinkToARegularFileIsFollowed) {
    TempFolder folder;
    const std::string path = folder.write("plain.txt", "abc");
    std::filesystem::create_symlink(path, folder.path() / "link.txt");
    // A check of the link itself instead of its target would refuse this path.
    const int fd = sonomerge::files::OpenRegularFile((folder.path() / "link.txt").c_str());
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST(RegularFile, MissingFileFails) {
    TempFolder folder;
    // Cleared first, so an ENOENT left over from an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(sonomerge::files::OpenRegularFile((folder.path() / "missing").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

class NotARegularFile : public ::testing::TestWithParam<NonRegularFile> {};

// A FIFO without a writer would block the open for ever; each fails at once like a missing file.
TEST_P(NotARegularFile, FailsAsAMissingFileDoes) {
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "data";
    // Each parameter brings its own way of creating its kind of file at the given path.
    GetParam().make(path);
    errno = 0;
    EXPECT_EQ(sonomerge::files::OpenRegularFile(path.c_str()), -1);
    EXPECT_EQ(errno, ENOENT);

    QFile file;
    EXPECT_FALSE(sonomerge::files::OpenRegularFile(file, QString::fromStdString(path.string())));
    EXPECT_EQ(errno, ENOENT);
    // The caller's QFile must not be left open after a refusal.
    EXPECT_FALSE(file.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile, ::testing::ValuesIn(testing_support::NonRegularFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
