/*
 * Exercises the store of timed perks: adding time, expiry, the inactive window, the weighted
 * reward pick and the guard that distrusts a moved device clock. Time added to a perk becomes an
 * absolute expiry in milliseconds, and access, the list of held perks and the reward pick all
 * follow from it. The first group of tests runs without a head server and mostly with the clock
 * frozen, so expiries can be compared exactly. The second group runs against a peer process whose
 * reported time can be shifted. While the clock counts as illegal, timed perks drop out of the
 * list and no time can be added.
 */
#include "core/perks/FeatureManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameConfig.h"
#include "core/SecurePrefs.h"
#include "engine/Log.h"
#include "support/PerkFixture.h"

using game::FeatureId::kBodyLanguage;
using game::FeatureId::kCaringAncestor;
using game::FeatureManager;

namespace {

constexpr int64_t kMin = FeatureManager::kMinuteMs;
constexpr int64_t kDay = FeatureManager::kDayMs;

game::GameConfig GameConfigOf(const nlohmann::json& features) { return game::GameConfig::FromJson({{"features", features}}); }

nlohmann::json Perk(int id, int mins, int cap, int tier) {
    return {{"id", id}, {"mins", mins}, {"cap", cap}, {"upgradeTier", tier}};
}

// The holder alone: the clock guard asks a head that is not there (which changes nothing) and is stopped
// where a test moves the clock by hand; the quiet holder's UTC clock stands still, so that "now" is one
// instant however slowly a loaded machine runs the test.
class FeatureManagerTest : public testsupport::PerkTest {
protected:
    // The manager is created before its object is switched off: from then on no update runs its
    // clock check, while direct calls on it still work.
    FeatureManager& Quiet() {
        auto& f = Perks();
        f.gameObject().SetActive(false);
        m_clock.Freeze();
        return f;
    }
    int64_t Now() { return eng().time().UtcNowMillis(); }
};

TEST_F(FeatureManagerTest, PermanentPerksAreAlwaysAccessibleAndTakeNoTime) {
    auto& f = Quiet();
    engine::LogCapture log;
    for (int id : {kCaringAncestor, kBodyLanguage}) {
        int64_t remaining = 0;
        EXPECT_TRUE(f.IsAccessible(id, remaining));
        EXPECT_EQ(remaining, FeatureManager::kPermanentTime);
        // The call answers with a far expiry as if time had been added, yet nothing is recorded:
        // the perk has no expiry and the preference stays unset.
        EXPECT_EQ(f.AddTimeToFeature(id, 60 * kMin), Now() + FeatureManager::kPermanentTime);
        EXPECT_FALSE(f.expiry(id));
    }
    EXPECT_EQ(eng().prefs().GetString(FeatureManager::kFeaturesTag, ""), "");
    EXPECT_EQ(f.features(), (std::vector<int>{kCaringAncestor, kBodyLanguage}));
}

TEST_F(FeatureManagerTest, TimeIsAddedFromNowOnceAPerkRanOut) {
    auto& f = Quiet();
    // Time left is extended, but time since an expiry is not charged. With 30 minutes left, adding
    // 60 gives 90; a perk that ran out 60 minutes ago gets the full 60 from now.
    struct Row {
        int64_t expiredAgo;  // negative: time left
        int64_t add, expect;  // expect: the new expiry relative to now
    } rows[] = {{60 * kMin, 60 * kMin, 60 * kMin}, {-30 * kMin, 60 * kMin, 90 * kMin}, {0, 5 * kMin, 5 * kMin}};
    // A new id for each row keeps the expiry of one row from feeding into the next.
    int id = 1;
    for (const auto& r : rows) {
        f.AddTimeToFeature(id, -r.expiredAgo);  // a span below zero stores an expiry in the past
        EXPECT_EQ(f.AddTimeToFeature(id, r.add), Now() + r.expect) << id;
        ++id;
    }
}

TEST_F(FeatureManagerTest, TheInactiveWindowLastsThirtyDaysAfterAnExpiry) {
    auto& f = Quiet();
    // The window is 30 days less the time since expiry, so 29 days ago leaves 1 day and 31 days
    // ago leaves 0. An expiry exactly at now already counts as run out and has the whole 30 days
    // ahead.
    struct Row {
        int64_t expiredAgo;
        bool accessible, inactive;
        int64_t inactiveLeft;
    } rows[] = {{29 * kDay, false, true, 1 * kDay}, {31 * kDay, false, false, 0}, {-5 * kMin, true, false, 0},
                {0, false, true, 30 * kDay}};
    int id = 1;
    for (const auto& r : rows) {
        f.AddTimeToFeature(id, -r.expiredAgo);
        // Starting at -1 shows that both calls write their out parameter even when they answer
        // false, since 0 is expected then.
        int64_t left = -1, inactive = -1;
        EXPECT_EQ(f.IsAccessible(id, left), r.accessible) << id;
        EXPECT_EQ(f.IsWithinInactiveTimeFrame(id, inactive), r.inactive) << id;
        EXPECT_EQ(inactive, r.inactiveLeft) << id;
        if (!r.accessible) {
            EXPECT_EQ(left, 0) << id;
        }
        ++id;
    }
    // the timed ids that are running come first, then the permanent ones
    EXPECT_EQ(f.features(), (std::vector<int>{3, kCaringAncestor, kBodyLanguage}));
}

TEST_F(FeatureManagerTest, TierProbabilitiesOfTheRewardPickWithASeededDraw) {
    auto& f = Quiet();
    const auto config = GameConfigOf({{"commercials", {Perk(1, 60, 120, 1), Perk(2, 60, 120, 2), Perk(3, 60, 120, 2),
                                                 Perk(4, 60, 120, 5), Perk(5, 60, 120, 1)}}});
    // A fixed seed makes the sequence of draws repeatable, so the frequencies checked below do not
    // vary from run to run.
    f.SeedRandom(20261219);
    std::map<int, int> picked;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        auto reward = f.grantUpgradeReward(config);
        ASSERT_TRUE(reward);
        ++picked[reward->id];
        // The reward left 60 minutes on the perk. Taking 60 away puts its expiry at the frozen
        // now, which counts as run out, so the next draw sees the same candidates.
        f.AddTimeToFeature(reward->id, -60 * kMin);  // back to not held
    }
    // tier 1 (one perk; 5 is permanent) stays with 0.33, else tier 2 (two perks) takes it; tier 5 never
    EXPECT_NEAR(picked[1] / double(n), 0.33, 0.03);
    // The remaining 0.67 is shared evenly by the two perks of tier 2, hence 0.335 each. With 3000
    // draws one standard deviation is about 0.009, so the margin of 0.03 is over three of them.
    EXPECT_NEAR(picked[2] / double(n), 0.335, 0.03);
    EXPECT_NEAR(picked[3] / double(n), 0.335, 0.03);
    EXPECT_EQ(picked.count(4), 0u);
    EXPECT_EQ(picked.count(5), 0u);
}

TEST_F(FeatureManagerTest, WithEveryOfferedPerkHeldThePickTopsUpTheTimedOnesPreferringThoseBelowTheirCap) {
    auto& f = Quiet();
    // Perk 3 has -1 minutes and is not held, yet it does not stop the pick from falling back to
    // topping up, nor is it picked itself.
    const auto config = GameConfigOf({{"commercials", {Perk(1, 60, 120, 1), Perk(2, 60, 600, 2), Perk(3, -1, 60, 1)}}});
    f.AddTimeToFeature(1, 100 * kMin);  // 100 + 60 passes its cap of 120
    f.AddTimeToFeature(2, 100 * kMin);  // 100 + 60 stays below 600
    // Five rewards of 60 minutes take perk 2 from 100 to 400, so it stays below its cap of 600 and
    // remains the preferred pick in every round.
    for (int i = 0; i < 5; ++i) {
        auto reward = f.grantUpgradeReward(config);
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->id, 2);
    }
    // with only permanent perks there is nothing to pick
    const auto permanentOnly = GameConfigOf({{"commercials", {Perk(kCaringAncestor, 60, 120, 1)}}});
    EXPECT_FALSE(f.grantUpgradeReward(permanentOnly));
}

TEST_F(FeatureManagerTest, ALocalJumpMakesTheClockIllegalAtOnce) {
    // The manager stays active here, because the jump is found by its own update.
    auto& f = Perks();
    f.AddTimeToFeature(1, 120 * kMin);
    std::vector<bool> events;
    auto sub = f.legalTimeChangedEvent().Subscribe([&](bool legal) { events.push_back(legal); });
    // The condition cannot become true, so the wait runs to its limit. A check that gets no answer
    // must leave the clock legal.
    Until([] { return false; }, 60);  // the first time check fails
    EXPECT_TRUE(f.legalTime());
    engine::LogCapture log;
    ShiftClock(11 * kMin);
    Step();
    EXPECT_FALSE(f.legalTime());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Detect local time change."));
    EXPECT_EQ(f.features(), (std::vector<int>{kCaringAncestor, kBodyLanguage}));
    EXPECT_FALSE(f.IsAccessible(1));
    const int64_t before = *f.expiry(1);
    // Freezing makes the returned instant comparable with Now(). In the illegal state the call
    // returns plain now, without the 60 minutes, and leaves the stored expiry as it was.
    m_clock.Freeze();
    EXPECT_EQ(f.AddTimeToFeature(1, 60 * kMin), Now());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Ignore adding time because it's in illegal state"));
    EXPECT_EQ(*f.expiry(1), before);
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events.back());
}

TEST_F(FeatureManagerTest, StoredExpiriesNeedTheirPassPhraseAndAStrictForm) {
    // The text must be in the preferences before the manager is created, since the stored list is
    // read during its creation.
    Prefs().SetString(FeatureManager::kFeaturesTag, "garbage");
    engine::LogCapture log;
    auto& f = Quiet();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Error occurred when deserializing features."));
    EXPECT_EQ(f.features(), (std::vector<int>{kCaringAncestor, kBodyLanguage}));
}

// Against the head server's time check.
class ClockGuardTest : public testsupport::PerkTest {
protected:
    static void SetUpTestSuite() { StartPeer(testsupport::TestPerkConfig()); }
    static void TearDownTestSuite() { StopPeer(); }
};

TEST_F(ClockGuardTest, AJumpIsForgivenWhenTheHeadAgrees) {
    Account();
    auto& f = Perks();
    f.AddTimeToFeature(1, 60 * kMin);
    ASSERT_TRUE(NextCheck());
    EXPECT_TRUE(f.legalTime());
    // the device clock jumps 11 minutes: illegal at once; the head then answers with the same jump
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    // Head and device move by the same 11 minutes, so their difference is back to zero at the next
    // check. Perk 1 had 60 minutes and keeps about 49 after the jump, which is why it is listed
    // again once the clock is legal.
    ShiftClock(11 * kMin);
    Step();
    EXPECT_FALSE(f.legalTime());
    EXPECT_EQ(f.features(), (std::vector<int>{kCaringAncestor, kBodyLanguage}));
    engine::LogCapture log;
    EXPECT_TRUE(Until([&] { return f.legalTime(); }));
    EXPECT_TRUE(log.Contains("Local time matches server time"));
    EXPECT_EQ(f.features(), (std::vector<int>{1, kCaringAncestor, kBodyLanguage}));
}

TEST_F(ClockGuardTest, AHeadElevenMinutesAwayMakesTheClockIllegalAndTenMinutesIsLegal) {
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    Account();
    engine::LogCapture log;
    auto& f = Perks();
    EXPECT_TRUE(Until([&] { return !f.legalTime(); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Local time does not match server time"));
    // exactly ten minutes (within the time the next check takes) counts as legal; checks come every 10 s
    Control("time_offset_ms=" + std::to_string(10 * kMin - 5000));
    EXPECT_TRUE(Until([&] { return f.legalTime(); }));
}

TEST_F(ClockGuardTest, AHeadWithoutItsTimeCheckIsAlwaysLegal) {
    // An offset of 60 minutes would be far outside the tolerance if it were compared, so staying
    // legal shows that the switch decides.
    Control("time_offset_ms=" + std::to_string(60 * kMin) + "&check_time=off");
    Account();
    auto& f = Perks();
    ASSERT_TRUE(NextCheck());
    EXPECT_TRUE(f.legalTime());
    ASSERT_TRUE(NextCheck());
    EXPECT_TRUE(f.legalTime());
}

TEST_F(ClockGuardTest, ExpiriesAreKeptEncipheredUnderTheAccountPassword) {
    Account();
    auto& f = Perks();
    const int64_t expiry = f.AddTimeToFeature(2, 90 * kMin);
    const std::string stored = eng().prefs().GetString(FeatureManager::kFeaturesTag, "");
    ASSERT_FALSE(stored.empty());
    // 5400000 is the added span, 90 minutes in milliseconds, which must not be readable in the
    // stored text.
    EXPECT_EQ(stored.find("5400000"), std::string::npos);
    // Reading the preference back with the same password yields pairs of id and absolute expiry,
    // not the remaining span.
    auto list = game::Utilities::SecureDeserializeFromPrefs<game::TimedIdList>(
        FeatureManager::kFeaturesTag, *game::AccountManager::singleton()->userPwd());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].first, 2);
    EXPECT_EQ(int64_t((*list)[0].second), expiry);
}

}  // namespace
