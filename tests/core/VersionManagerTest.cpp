/*
 * Checks the version texts the manager builds and how it ranks its own version against a server's
 * text, deriving expectations from the data version it holds.
 */
#include "core/VersionManager.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

class VersionManagerTest : public testsupport::GameTest {};

TEST_F(VersionManagerTest, FullVersionCarriesTheDataVersion) {
    auto& v = game::VersionManager::instance();
    EXPECT_EQ(v.fullVersion(), "3.1.0." + std::to_string(v.data()));
    EXPECT_EQ(game::VersionManager::GetFullVersion(0), "3.1.0.0");
    EXPECT_EQ(game::VersionManager::binaryVersionNoPatch(), "3.1");
}

TEST_F(VersionManagerTest, ServerVersionComparison) {
    auto& v = game::VersionManager::instance();
    const int d = v.data();
    // A bare number is ranked against the data version, dotted text against 3.1.0. The result is 1
    // when the local side is newer, so d - 1 gives 1. A fourth part is ignored, and malformed or
    // overflowing text gives -1.
    struct Row {
        std::string text;
        int expected;
    } rows[] = {
        {std::to_string(d), 0}, {std::to_string(d - 1), 1}, {std::to_string(d + 1), -1},
        {" " + std::to_string(d) + " ", 0}, {"3.1.0", 0}, {"3.1", 1}, {"3.1.0.9", 0}, {"3.0.9", 1},
        {"3.2.0", -1}, {"3.1.x", -1}, {"3..1", -1}, {"v3.1.0", -1}, {"-3.1.0", -1}, {"", -1},
        {"99999999999", -1}, {"+3.+1.0", 0},
    };
    for (auto& r : rows) EXPECT_EQ(v.CompareToServerVersion(&r.text), r.expected) << "'" << r.text << "'";
    EXPECT_EQ(v.CompareToServerVersion(nullptr), d > 0 ? 1 : 0);
}

}  // namespace
