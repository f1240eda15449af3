/*
 * Forks the test process and runs SaveGameData in the child, so that a file size limit or dropped
 * capabilities end with it. The limits are set first, then the save runs, and the exit code
 * carries the result back: 0 for Saved, 1 for Failed, a signal or a higher code for Crashed. The
 * child leaves through _exit, which keeps the exit handlers and buffered output inherited from the
 * parent from running twice.
 */
#include "save_in_child.h"

#include "records.h"

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace game::test {
namespace {

// Takes the capabilities that let root write past permission bits out of effect.
void ObeyPermissions() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(3);
    // Capability numbers run over 32-bit words: CAP_DAC_OVERRIDE is 1, so it is bit 1 of data[0].
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(3);
}

}  // namespace

SaveOutcome SaveInChild(const std::filesystem::path& datFolder, SaveLimits limits) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (limits.fileSizeLimit != 0) {
            // Ignored, SIGXFSZ lets the write itself fail.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.obeyPermissions) ObeyPermissions();
        try {
            SaveGameData(datFolder);
        } catch (const GameDataError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return SaveOutcome::Crashed;
    return WEXITSTATUS(status) == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

}  // namespace game::test
