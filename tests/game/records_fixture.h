/*
 * Lets a test tell a record that was loaded from one that was left alone. A test class inherits
 * RecordsFixture beside its GoogleTest base, writes files through it, runs a load or save and
 * compares the global records as one StoredRecords value. Those globals outlive a test, so the
 * constructor sets them again for each one.
 */
#pragma once
// A dat/ folder of its own and the process-wide records set to values no file gives.

#include "case_names.h"
#include "records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

inline constexpr int32_t Untouched = 9999;

class RecordsFixture {
protected:
    RecordsFixture() {
        // folder_ is a member and so exists before this body runs.
        std::filesystem::create_directory(datFolder());
        Score = Untouched;
        BestScore = Untouched;
        PlayCount = Untouched;
        SecretUnlocked = Untouched;
        RollLines.fill("untouched");
    }

    std::filesystem::path datFolder() const { return folder_.path() / "dat"; }
    std::filesystem::path datFile(std::string_view name) const { return datFolder() / name; }
    void writeDatFile(std::string_view name, std::string_view bytes) const { WriteFileBytes(datFile(name), bytes); }
    std::string readDatFile(std::string_view name) const { return ReadFileBytes(datFile(name)); }

private:
    TempFolder folder_;
};

struct StoredRecords {
    // Score is left out because my.dat does not hold it.
    int32_t best, plays, secret;
    bool operator==(const StoredRecords&) const = default;
};

inline StoredRecords CurrentStoredRecords() { return {BestScore, PlayCount, SecretUnlocked}; }

inline void SetStoredRecords(StoredRecords records) {
    BestScore = records.best;
    PlayCount = records.plays;
    SecretUnlocked = records.secret;
}

// The names in a folder, sorted.
inline std::vector<std::string> FileNamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no set order, so comparing lists needs the sort.
    std::sort(names.begin(), names.end());
    return names;
}

inline void PrintTo(const StoredRecords& r, std::ostream* os) {
    *os << "{" << r.best << ", " << r.plays << ", " << r.secret << "}";
}

}  // namespace game::test
