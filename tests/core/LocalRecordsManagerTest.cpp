// The played lives on this device: appended in order, a repeated birth of the same life not added twice, the
// whole list stored at once, and a stored list that does not parse kept aside instead of overwritten.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/services/LocalRecordsManager.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

class LocalRecordsManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LocalRecordsManager::ResetInstance();
    }
    void TearDown() override {
        LocalRecordsManager::ResetInstance();
        EngineTest::TearDown();
    }
    nlohmann::json Stored() { return nlohmann::json::parse(eng().prefs().GetString(LocalRecordsManager::kPlayedLifeKeysTag)); }
};

TEST_F(LocalRecordsManagerTest, LivesAreAppendedUnlessTheLastIsTheSameLife) {
    struct Step {
        int playerId;
        const char* serverId;
        const char* lineageId;
        size_t countAfter;
    };
    const Step steps[] = {
        {31, "c2VydmVyLTE=", "77", 1},
        {31, "c2VydmVyLTE=", "78", 1},  // the same life born again (another lineage text changes nothing)
        {31, "c2VydmVyLTI=", "77", 2},  // the same id on another server is another life
        {32, "c2VydmVyLTI=", "77", 3},
        {31, "c2VydmVyLTE=", "77", 4},  // only the last entry is compared
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.playerId) + " " + s.serverId);
        LocalRecordsManager::instance().AddLifeKey(s.playerId, s.serverId, s.lineageId);
        EXPECT_EQ(LocalRecordsManager::instance().playedLives().size(), s.countAfter);
        EXPECT_EQ(Stored().size(), s.countAfter) << "the whole list is stored at each change";
    }
    EXPECT_EQ(Stored()[0], (nlohmann::json{{"playerId", 31}, {"serverId", "c2VydmVyLTE="}, {"lineageId", "77"}}));
    // The stored text itself: the members of each entry in the order of their names, no spaces.
    EXPECT_EQ(eng().prefs().GetString(LocalRecordsManager::kPlayedLifeKeysTag).substr(0, 60),
              R"([{"lineageId":"77","playerId":31,"serverId":"c2VydmVyLTE="},)");
    // A new process reads the stored list and keeps appending to it.
    LocalRecordsManager::ResetInstance();
    EXPECT_EQ(LocalRecordsManager::instance().playedLives().size(), 4u);
    LocalRecordsManager::instance().AddLifeKey(31, "c2VydmVyLTE=", "77");
    EXPECT_EQ(Stored().size(), 4u);
    LocalRecordsManager::instance().AddLifeKey(40, "c2VydmVyLTE=", "none-yet");
    EXPECT_EQ(Stored().size(), 5u);
}

TEST_F(LocalRecordsManagerTest, AStoredListThatDoesNotParseIsSetAsideNotLost) {
    const char* rows[] = {"{not json", "{\"playerId\":1}", "[{\"playerId\":\"x\",\"serverId\":\"s\",\"lineageId\":\"l\"}]",
                          "[{\"serverId\":\"s\"}]",
                          // a player id beyond the int range (reading it as an int would be undefined)
                          "[{\"playerId\":8.8e63,\"serverId\":\"s\",\"lineageId\":\"l\"}]",
                          "[{\"playerId\":2147483648,\"serverId\":\"s\",\"lineageId\":\"l\"}]"};
    for (const char* bad : rows) {
        SCOPED_TRACE(bad);
        LocalRecordsManager::ResetInstance();
        eng().prefs().DeleteKey(LocalRecordsManager::kSetAsideTag);
        eng().prefs().SetString(LocalRecordsManager::kPlayedLifeKeysTag, bad);
        engine::LogCapture log;
        EXPECT_TRUE(LocalRecordsManager::instance().playedLives().empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "do not parse"));
        EXPECT_EQ(eng().prefs().GetString(LocalRecordsManager::kSetAsideTag), bad);
        LocalRecordsManager::instance().AddLifeKey(5, "s", "l");
        EXPECT_EQ(Stored().size(), 1u);
        EXPECT_EQ(eng().prefs().GetString(LocalRecordsManager::kSetAsideTag), bad) << "still there after the next life";
    }
}

}  // namespace
