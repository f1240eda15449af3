// ThreadSanitizer's suppressions pass over Qt's own hand-over of posted events and no more: a
// race of ours inside a queued call, or inside a message that the Qt event loop delivers (the
// completions' way), still makes it report. Outside a ThreadSanitizer build there is nothing
// to check.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/build_folders.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

#if defined(__SANITIZE_THREAD__)
constexpr bool CheckedForRaces = true;
#elif defined(__has_feature)
constexpr bool CheckedForRaces = __has_feature(thread_sanitizer);
#else
constexpr bool CheckedForRaces = false;
#endif

namespace {

using namespace testing_support;

TEST(ThreadSanitizerReach, ReportsOurRacesInsideQtHandlers) {
    if (!CheckedForRaces) GTEST_SKIP() << "only a ThreadSanitizer build checks for races";
    const std::string suppressions = (SourceFolder() / "tests" / "tsan.supp").string();
    for (const char* handler : {"queued-call", "delivered-message"}) {
        SCOPED_TRACE(handler);
        TempFolder folder;
        const std::filesystem::path output = folder.path() / "output.txt";
        const ExitStatus status = RunProgram(
            {(BuiltProgramFolder() / "racy_qt_handler").string(), handler},
            ChildOptions()
                .withEnvironment({{"TSAN_OPTIONS", "halt_on_error=1:exitcode=66:suppressions=" + suppressions},
                                  {"QT_QPA_PLATFORM", "offscreen"}})
                .withOutput(output)
                .withErrors(output));
        const std::string printed = ReadFileBytes(output);
        EXPECT_TRUE(status.exited && status.code == 66) << status.describe() << "\n" << printed;
        EXPECT_NE(printed.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << printed;
        EXPECT_NE(printed.find("readUnordered"), std::string::npos) << printed;
    }
}

}  // namespace
