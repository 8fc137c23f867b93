/*
 * Checks the timers and waits, grid rounding, list splitting and the colour blink. The time-based
 * helpers return at once and advance as the engine runs frames, so those tests step frames by hand
 * and look at what has changed. The grid and list helpers answer directly.
 */
#include "core/Blink.h"
#include "core/GridMath.h"
#include "core/ListSplit.h"
#include "core/Timers.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "support/GameFixture.h"

namespace Utilities = game::Utilities;

namespace {

class UtilitiesTest : public testsupport::GameTest {};

TEST_F(UtilitiesTest, TimerCompletesOnceMoreThanTheTimeHasAccumulated) {
    NewScene();
    int frame = 0, doneAt = -1;
    m_engine->Frame(0.05f);
    // The frame above comes before the timer and doesn't count. Frames 1 and 2 bring it to 0.1,
    // which is not yet more than 0.1, so it completes in frame 3.
    Utilities::Timer::In(0.1f, [&] { doneAt = frame; });
    for (frame = 1; frame <= 5; ++frame) m_engine->Frame(0.05f);
    EXPECT_EQ(doneAt, 3);
}

TEST_F(UtilitiesTest, WaitsSurviveSceneLoadsAndPromisesResolve) {
    NewScene("a");
    bool flag = false, waited = false;
    auto p = Utilities::Wait::Until([&] { return flag; });
    p->Then([&] { waited = true; });
    bool skipped = false;
    Utilities::Frames::SkipOne()->Then([&] { skipped = true; });
    // SkipOne does not complete inside its own call, unlike the Until with a true condition at the
    // end.
    EXPECT_FALSE(skipped);
    NewScene("b");
    Step();
    EXPECT_TRUE(skipped);
    EXPECT_FALSE(waited);
    flag = true;
    Step();
    EXPECT_TRUE(waited);
    // already true: completes at its first test, inside the call
    bool at = false;
    Utilities::Wait::Until([] { return true; }, [&] { at = true; });
    EXPECT_TRUE(at);
}

TEST_F(UtilitiesTest, GridConversionRoundsHalfToEven) {
    using V = Utilities::Vector;
    // Ties go to the even neighbour: 2.5 lies between 2 and 3 and gives 2, -1.5 gives -2.
    EXPECT_EQ(V::FromFloatToInt({2.5f, -1.5f}), (engine::Vec2Int{2, -2}));
    EXPECT_EQ(V::FromFloatToInt({0.49f, 0.51f}), (engine::Vec2Int{0, 1}));
    EXPECT_EQ(V::FromFloatToInt({3.5f, -0.5f}), (engine::Vec2Int{4, 0}));
    // Both ends of the signed 16-bit range are accepted and z is dropped; 40000 lies outside and
    // throws.
    EXPECT_EQ(V::From3To2Int({32767.f, -32768.f, 5}), (engine::Vec2Int{32767, -32768}));
    EXPECT_THROW(V::FromFloatToInt({40000.f, 0}), std::overflow_error);
    for (int i = 0; i < 20; ++i) {
        auto d = V::Random2();
        // The absolute parts add up to 1, as in (0.3, -0.7), so the vector's length is generally
        // not 1.
        EXPECT_FLOAT_EQ(std::abs(d.x) + std::abs(d.y), 1.f);
    }
}

TEST_F(UtilitiesTest, SplitListChunks) {
    std::vector<int> seven{0, 1, 2, 3, 4, 5, 6};
    auto chunks = Utilities::SplitList(&seven, 3);
    ASSERT_EQ(chunks.size(), 3u);
    // Seven in threes gives 3, 3 and 1: the last chunk is left short, not padded.
    EXPECT_EQ(chunks[2], std::vector<int>{6});
    std::vector<int> none;
    EXPECT_TRUE(Utilities::SplitList(&none, 3).empty());
    EXPECT_TRUE(Utilities::SplitList<int>(nullptr, 3).empty());
    EXPECT_THROW(Utilities::SplitList(&seven, 0), std::invalid_argument);
}

}  // namespace

#include "engine/ui/Controls.h"

namespace {

class BlinkTest : public testsupport::GameTest {};

TEST_F(BlinkTest, AlphaPingPongsOverTheGameTimeAndStays) {
    NewScene();
    auto* canvas = engine::ui::CreateCanvas("c");
    auto* img = engine::ui::CreatePanel("p", &canvas->gameObject(), engine::Color(1, 0, 0, 1));
    Utilities::Color::Blink(img);
    EXPECT_TRUE(Utilities::Color::IsBlinking(img));
    for (int i = 0; i < 30; ++i) m_engine->Frame(0.05f);  // 1.5 s
    EXPECT_NEAR(img->color.a, 0.5f, 0.06f);
    EXPECT_FLOAT_EQ(img->color.r, 1.f);
    engine::LogCapture log;
    // The second call is refused with an error and starts nothing more, so the one StopBlink below
    // is enough to hold alpha still.
    Utilities::Color::Blink(img);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already blinks"));
    Utilities::Color::StopBlink(img);
    // Read after the stop: alpha must stay at whatever value the blink left, and need not be the
    // colour's original 1.
    const float kept = img->color.a;
    for (int i = 0; i < 5; ++i) m_engine->Frame(0.05f);
    EXPECT_FLOAT_EQ(img->color.a, kept);
    Utilities::Color::StopBlink(img);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "does not blink"));
}

}  // namespace
