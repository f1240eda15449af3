/*
 * Looks up entries in a small hand-built resource table, by type plus name or number, and follows
 * each one through loading and locking to its bytes. A null module stands for a program-wide one,
 * which one test sets and then clears again so that no later test sees it.
 */
#include "sonomerge/platform/resources.h"

#include <gtest/gtest.h>

#include <array>

namespace platform = sonomerge::platform;

namespace {

const uint8_t kClick[] = {1, 2, 3};
const uint8_t kSeven[] = {7};
// "picture" holds the click bytes under another type, so a lookup that ignored the type would find
// it.
const std::array<platform::ResourceEntry, 3> kEntries{{
    {"WAVE", "click", 0, kClick},
    {"WAVE", nullptr, 7, kSeven},
    {"BITMAP", "picture", 0, kClick},
}};
const platform::ResourceModule kModule{kEntries};

TEST(Resources, FoundByNameWithoutRegardToCase) {
    platform::HRSRC found = platform::FindResource(&kModule, "CLICK", "wave");
    ASSERT_NE(found, nullptr);
    platform::HGLOBAL loaded = platform::LoadResource(&kModule, found);
    // Pointers are compared here, not contents: locking gives the table's own array.
    EXPECT_EQ(platform::LockResource(loaded), kClick);
    EXPECT_EQ(platform::SizeofResource(&kModule, found), 3u);
    EXPECT_TRUE(platform::FreeResource(loaded));
}

TEST(Resources, FoundByNumber) {
    platform::HRSRC found = platform::FindResource(&kModule, platform::MAKEINTRESOURCE(7), "WAVE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(platform::LockResource(platform::LoadResource(&kModule, found)), kSeven);
}

TEST(Resources, MissingOnesGiveNothing) {
    EXPECT_EQ(platform::FindResource(&kModule, platform::MAKEINTRESOURCE(8), "WAVE"), nullptr);
    EXPECT_EQ(platform::FindResource(&kModule, "picture", "WAVE"), nullptr);  // other type
    EXPECT_EQ(platform::LoadResource(&kModule, nullptr), nullptr);
    EXPECT_EQ(platform::LockResource(nullptr), nullptr);
}

TEST(Resources, NoModuleMeansTheProgramsOwn) {
    EXPECT_EQ(platform::FindResource(nullptr, "click", "WAVE"), nullptr);
    platform::SetProgramModule(&kModule);
    EXPECT_NE(platform::FindResource(nullptr, "click", "WAVE"), nullptr);
    platform::SetProgramModule(nullptr);
}

TEST(Resources, IntegerResourceConvention) {
    // A number travels as a pointer value that fits 16 bits, so 0xFFFF is the largest one.
    EXPECT_TRUE(platform::IS_INTRESOURCE(platform::MAKEINTRESOURCE(0xFFFF)));
    EXPECT_FALSE(platform::IS_INTRESOURCE("name"));
}

}  // namespace
