/*
 * Checks the play cooldown in two layers: the calculation of the wait from past usage times, and
 * the handler that counts it down onto a button. The first layer runs on a clock that moves only
 * when a test moves it, so waits can be compared exactly. The handler takes its starting value
 * from that clock but counts down on the engine's unscaled time, so its test steps frames.
 */
#include "lobby/PlayCooldown.h"

#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "support/GameFixture.h"

namespace {

struct FixedClock : game::ITimeProvider {
    int64_t now = 1'800'000'000'000;
    int64_t Now() const override { return now; }
};

// Entry n is the wait in seconds after n usages, counted from the oldest one kept. The last entry
// is also the window beyond which usages are forgotten.
const std::vector<int> kFallback = {30, 120, 300, 600};

// The wait is the entry for the number of usages in the window, less the age of the oldest, and
// never below 0. For ages 60 and 30 that is 120 - 60 = 60. Halves round to the even number: 30 -
// 20.5 = 9.5 gives 10, and 30 - 21.5 = 8.5 gives 8.
TEST(ProgressiveCooldownTest, WaitTimes) {
    struct Row {
        std::vector<int> progression;
        std::vector<double> agesSeconds;  // oldest first
        int wait;
    } rows[] = {
        {kFallback, {20.4}, 10},
        {kFallback, {20.5}, 10},
        {kFallback, {21.5}, 8},
        {kFallback, {590, 100}, 0},
        {kFallback, {60, 30}, 60},
        {kFallback, {500, 400, 300, 200, 100}, 200},  // the oldest dropped: 600 from 400 s ago
        {kFallback, {600}, 0},                        // exactly the window: outside
        {kFallback, {599.9, 10}, 0},                   // 120 - 599.9 rounds below 0
        {{300, 30}, {40, 10}, 290},                    // window 30 s: only the game 10 s ago counts
        {{}, {5}, 0},
        {kFallback, {-86400}, 30},  // a usage in the future counts as now
        {kFallback, {}, 0},
    };
    for (auto& r : rows) {
        FixedClock clock;
        game::ProgressiveCooldown c(clock);
        c.Init(r.progression);
        std::vector<int64_t> times;
        for (double a : r.agesSeconds) times.push_back(clock.now - int64_t(a * 1000));
        c.SetTimes(times);
        EXPECT_EQ(c.WaitTime(), r.wait) << r.agesSeconds.size() << " usages, first " << (r.agesSeconds.empty() ? 0 : r.agesSeconds[0]);
    }
}

TEST(ProgressiveCooldownTest, PurgeAvailabilityAndTheChangeEvent) {
    FixedClock clock;
    game::ProgressiveCooldown c(clock);
    c.Init(kFallback);
    int changes = 0;
    auto sub = c.onUsageTimesChanged().Subscribe([&] { ++changes; });
    c.SetTimes({clock.now - 700'000, clock.now - 10'000});
    // The usage 700 seconds old lies outside the window of 600 and is dropped as the times are
    // set, with a single change event for both.
    EXPECT_EQ(c.Times().size(), 1u);
    EXPECT_EQ(changes, 1);
    c.PurgeExpiredUsages();
    EXPECT_EQ(changes, 1);  // nothing changed
    EXPECT_FALSE(c.IsAvailable());
    clock.now += 20'000;  // 30 s after the game
    EXPECT_TRUE(c.IsAvailable());
    for (int i = 0; i < 4; ++i) c.ResourceUsedAt(clock.now);
    // One usage was there and four were added, but no more are kept than the progression has
    // entries.
    EXPECT_EQ(c.Times().size(), 4u);
    EXPECT_FALSE(c.IsAvailable());  // as many usages as entries
    c.Reset();
    EXPECT_EQ(c.WaitTime(), 0);
}

class CooldownHandlerTest : public testsupport::GameTest {};

TEST_F(CooldownHandlerTest, CountsDownOnWholeSecondsAndFreesTheButton) {
    auto& scene = NewScene();
    (void)scene;
    auto* canvas = engine::ui::CreateCanvas("C");
    auto* button = engine::ui::CreateButton("Play", &canvas->gameObject(), "Play");
    auto* cd = button->gameObject().AddComponent<game::CooldownButton>();
    EXPECT_TRUE(cd->interactable());
    EXPECT_EQ(cd->FormatTime(125), "2:05");
    EXPECT_EQ(cd->FormatTime(30), "0:30");

    auto clock = std::make_shared<FixedClock>();
    // Two usages select the entry 120, and the older one is 59 seconds old, so 61 remain.
    const int64_t entered = clock->now - 59'000;  // 61 s of the 120 left after two games
    game::CooldownHandler handler(cd, [&] { return std::vector<int64_t>{entered, clock->now - 1000}; }, clock);
    std::vector<int> ticks;
    auto sub = handler.onCooldownTick().Subscribe([&](int s) {
        ticks.push_back(s);
        cd->SetCooldown(s);
    });
    handler.SetCooldownProgression(kFallback);
    // Setting the progression alone starts nothing; the first tick comes from Start, at once and
    // with the full wait.
    EXPECT_TRUE(ticks.empty());
    handler.Start();
    ASSERT_EQ(ticks, std::vector<int>{61});
    EXPECT_FALSE(cd->interactable());
    auto* number = button->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text, "1:01");
    EXPECT_TRUE(number->gameObject().activeSelf());
    // Frames of 0.4 s: the ticks still come once per whole second of unscaled time.
    for (int i = 0; i < 5; ++i) eng().Frame(0.4f);
    // Five frames make 2 seconds, so the count has gone from 61 to 59.
    EXPECT_EQ(ticks.back(), 59);
    EXPECT_EQ(number->text, "0:59");
    handler.SetCooldownProgression(std::vector<int>{1});  // a late configuration leaves the countdown alone
    while (handler.counting() && eng().time().unscaledTime() < 100) eng().Frame(0.4f);
    EXPECT_EQ(ticks.back(), 0);
    // Each second from 61 down to 0 is reported once, which makes 62 ticks.
    EXPECT_EQ(ticks.size(), 62u);
    // The end is noticed at the first frame at or after 61 seconds, so it can be late by one frame
    // of 0.4; the last term allows for float rounding.
    EXPECT_LE(eng().time().unscaledTime(), 61.0 + 0.4 + 1e-3);
    EXPECT_TRUE(cd->interactable());
    EXPECT_FALSE(number->gameObject().activeSelf());
}

}  // namespace
