#pragma once
// One running copy per records file: a second copy would overwrite what the first stores.

#include <filesystem>

namespace game {

class RecordsLock {
public:
    // Takes the lock of `recordsFile` (beside the file it names, or in the user's runtime folder
    // when that folder takes no new file). A lock left by a copy that has died is taken over.
    explicit RecordsLock(const std::filesystem::path& recordsFile);
    ~RecordsLock();
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;

    // False only when another running copy holds the lock. A lock that can be made nowhere does
    // not keep the game from starting.
    bool acquired() const { return acquired_; }

private:
    // errno of the failure, EWOULDBLOCK when another copy holds it.
    int tryTake(const std::filesystem::path& lockFile);

    std::filesystem::path held_;
    int descriptor_ = -1;
    bool acquired_ = true;
};

}  // namespace game
