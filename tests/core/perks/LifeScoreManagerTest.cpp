/*
 * Checks when a life score earns a perk as a reward and how high the score has to be. The
 * threshold depends on how many perks count as unlocked, so the tests change it by adding time
 * through the feature manager and reading it again. A granted reward flows back into that manager
 * as time on the chosen perk, and the score and the threshold it passed are stored under the
 * account's password. The tests share a head server peer, which supplies the perk list and the
 * time that decides whether the clock is legal.
 */
#include "core/perks/LifeScoreManager.h"

#include <gtest/gtest.h>

#include "core/SecurePrefs.h"
#include "support/PerkFixture.h"

using game::FeatureManager;
using game::LifeScoreManager;

namespace {

constexpr int64_t kMin = FeatureManager::kMinuteMs;

class LifeScoreManagerTest : public testsupport::PerkTest {
protected:
    static void SetUpTestSuite() {
        // nine unlockable perks (tier 1; 5 is held for good), and one of each kind that is not
        auto config = testsupport::TestPerkConfig();
        auto& list = config["commercials"];
        list.clear();
        for (int id : {1, 2, 3, 4, 6, 7, 8, 9, 10})
            list.push_back({{"id", id}, {"mins", 60}, {"cap", 120}, {"upgradeTier", 1}, {"head", {{"en", "P"}}}});
        list.push_back({{"id", 13}, {"mins", 60}, {"cap", 120}, {"upgradeTier", 5}});
        list.push_back({{"id", 14}, {"mins", 60}, {"cap", 120}, {"upgradeTier", 1}, {"alwaysVisible", true}});
        list.push_back({{"id", 15}, {"mins", -1}, {"cap", 120}, {"upgradeTier", 1}});
        list.push_back({{"id", 16}, {"mins", 60}, {"cap", 120}, {"upgradeTier", -3}});
        StartPeer(config);
    }
    static void TearDownTestSuite() { StopPeer(); }
    // The account comes first because its password enciphers the stored values, then the perk
    // manager the threshold is computed from. Initialization takes several frames, so the wait
    // must end before a test uses the scores.
    LifeScoreManager& Scores() {
        Account();
        Perks();
        LifeScoreManager::CreateIfNotExist();
        auto* s = LifeScoreManager::singleton();
        EXPECT_TRUE(Until([&] { return s->Initialized(); }));
        return *s;
    }
};

TEST_F(LifeScoreManagerTest, ThresholdsGrowWithTheSquareRootOfTheUnlockedPerks) {
    auto& s = Scores();
    auto& f = *FeatureManager::singleton();
    std::vector<int> ids;
    for (auto& c : s.unlockables()) ids.push_back(c.id);
    // Tier 5, alwaysVisible and -1 minutes keep 13, 14 and 15 out, while 16 stays in despite its
    // negative tier.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 16}));
    // The threshold is 100 times the square root of one plus the unlocked count, as a whole
    // number: 1 gives 141 from 141.42, and 8 gives exactly 300.
    struct Row {
        int unlocked, threshold;
    } rows[] = {{0, 100}, {1, 141}, {2, 173}, {3, 200}, {8, 300}};
    // The count carries over between rows, so the rows must be in ascending order.
    int held = 0;
    for (const auto& r : rows) {
        while (held < r.unlocked) f.AddTimeToFeature(ids[size_t(held++)], 90 * kMin);
        EXPECT_EQ(s.RewardThreshold(), r.threshold) << r.unlocked;
    }
}

TEST_F(LifeScoreManagerTest, WhatCountsAsUnlocked) {
    auto& s = Scores();
    auto& f = *FeatureManager::singleton();
    f.AddTimeToFeature(1, 180 * kMin);     // 3 hours left, cap 120: not counted
    EXPECT_EQ(s.RewardThreshold(), 100);
    f.AddTimeToFeature(2, -10 * 1440 * kMin);  // ran out 10 days ago: counted
    EXPECT_EQ(s.RewardThreshold(), 141);
    f.AddTimeToFeature(3, 90 * kMin);      // 90 minutes left: counted
    EXPECT_EQ(s.RewardThreshold(), 173);
}

TEST_F(LifeScoreManagerTest, OneRewardPerScorePastTheThreshold) {
    auto& s = Scores();
    std::optional<game::FeatureConfigs::ComFeature> reward;
    EXPECT_FALSE(s.TryApplyReward(reward));  // no score yet in this run
    s.SetLifeScore(50);
    EXPECT_FALSE(s.TryApplyReward(reward));
    EXPECT_TRUE(s.rewardsAvailable());
    s.SetLifeScore(150);
    ASSERT_TRUE(s.TryApplyReward(reward));
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->mins, 60);
    EXPECT_TRUE(FeatureManager::singleton()->IsAccessible(reward->id));
    EXPECT_EQ(s.lastRewardThreshold(), 100);
    const auto& pwd = *game::AccountManager::singleton()->userPwd();
    EXPECT_EQ(game::Utilities::SecureDeserializeFromPrefs<int32_t>(LifeScoreManager::kLastRewardThresholdTag, pwd), 100);
    EXPECT_EQ(game::Utilities::SecureDeserializeFromPrefs<int32_t>(LifeScoreManager::kLifeScoreTag, pwd), 150);
    // The same score of 150 earns nothing twice, and the out parameter is emptied instead of
    // keeping the earlier reward.
    EXPECT_FALSE(s.TryApplyReward(reward));
    EXPECT_FALSE(reward);
}

TEST_F(LifeScoreManagerTest, NoRewardIsGivenOrRecordedWhileTheClockIsIllegal) {
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    auto& s = Scores();
    // The clock starts out legal, so the attempt has to wait until a check has found the 11
    // minutes.
    ASSERT_TRUE(Until([] { return !FeatureManager::singleton()->legalTime(); }));
    s.SetLifeScore(150);
    std::optional<game::FeatureConfigs::ComFeature> reward;
    EXPECT_FALSE(s.TryApplyReward(reward));
    // Nothing may be recorded for the refused attempt; otherwise the score of 150 would be used up
    // and the later attempt could not succeed.
    EXPECT_EQ(s.lastRewardThreshold(), 0);
    EXPECT_TRUE(s.rewardsAvailable());
    EXPECT_EQ(eng().prefs().GetString(LifeScoreManager::kLastRewardThresholdTag, ""), "");
    // once the head agrees again the reward is given
    Control("time_offset_ms=0");
    ASSERT_TRUE(Until([] { return FeatureManager::singleton()->legalTime(); }));
    EXPECT_TRUE(s.TryApplyReward(reward));
}

}  // namespace
