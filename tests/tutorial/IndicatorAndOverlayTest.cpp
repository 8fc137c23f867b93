// The touch indicator's placements and loops, and the overlay's fades, under a stepped clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tutorial/TutorialFixture.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/TouchIndicator.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;

namespace {

// The indicator starts hidden, which lets the tests see that an indication switches it on by
// itself.
class Indicator : public testsupport::TutorialScene {
protected:
    void BuildMore() override {
        indicator = TouchIndicator::Create();
        indicator->gameObject().SetActive(false);
    }
    // Passes an exact duration, since the tests below add up frame times to reach given points of
    // the loops.
    void Frame(float dt) { eng().Frame(dt); }
    TouchIndicator* indicator = nullptr;
};

TEST_F(Indicator, TallObjectsAndPlayersLiftTheTouchPoint) {
    FreeMap();
    ObjectController* cactus = Put(763, {2, 2});
    indicator->IndicateTap(cactus);
    const Vec3 tall = indicator->gameObject().position();
    ObjectController* berry = Put(31, {2, 3});
    // With both objects at one position, the difference in height comes from the lift alone. The
    // berry's point lies 0.3 below its position, and the cactus's, 0.4 higher, lies 0.1 above.
    berry->gameObject().SetPosition(cactus->gameObject().position());
    indicator->IndicateTap(berry);
    const Vec3 low = indicator->gameObject().position();
    EXPECT_NEAR(tall.y - low.y, 0.4f, 1e-5f);
    EXPECT_NEAR(low.x - berry->gameObject().position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(low.y - berry->gameObject().position().y, -0.3f, 1e-5f);

    // The lift grows with the argument from 7 to 14 and is the same at 14 and 40.
    EXPECT_NEAR(TouchIndicator::PlayerTapLift(7), 0.3f, 1e-5f);
    EXPECT_NEAR(TouchIndicator::PlayerTapLift(14), 0.5f, 1e-5f);
    EXPECT_NEAR(TouchIndicator::PlayerTapLift(40), 0.5f, 1e-5f);

    indicator->IndicateTap(Vec2{-3, 1});
    EXPECT_EQ(indicator->state(), TouchIndicator::States::Tap);
    EXPECT_EQ(indicator->gameObject().position(), Vec3(-3, 1, 0));
    // The hand's own offset within the indicator is applied by the animation, so a frame must pass
    // before it can be read.
    Frame(0.1f);
    EXPECT_NEAR(indicator->hand()->localPosition().x, 0.15f, 1e-5f) << "a cell tap adds the grid offset";
    EXPECT_NEAR(indicator->hand()->localPosition().y, 0.2f, 1e-5f);

    indicator->IndicateSwipeDown(Vec2{0, -0.75f});
    EXPECT_EQ(indicator->state(), TouchIndicator::States::SwipeToDrop);
    // The indicator is placed one unit above the cell it points to: -0.75 + 1 = 0.25.
    EXPECT_NEAR(indicator->gameObject().position().y, 0.25f, 1e-5f);
}

TEST_F(Indicator, TheHandShowsOneFrameAfterPlacementAndLoops) {
    indicator->IndicateTap(Vec2{1, 1});
    EXPECT_TRUE(indicator->gameObject().activeSelf());
    EXPECT_FALSE(indicator->hand()->activeSelf()) << "hidden at once";
    Frame(0.03f);
    EXPECT_FALSE(indicator->hand()->activeSelf());
    Frame(0.03f);
    EXPECT_TRUE(indicator->hand()->activeSelf()) << "one frame after the first animation frame";
    // Tap: lifted for half a second, then pressed; the loop restarts after one second.
    while (indicator->lerptime < 0.45f) Frame(0.03f);
    EXPECT_FALSE(indicator->handPressed());
    while (indicator->lerptime < 0.6f) Frame(0.03f);
    // The animation uses the time from before the step, so one more frame is needed for the press
    // to show.
    Frame(0.03f);
    EXPECT_TRUE(indicator->handPressed());
    while (indicator->lerptime <= 1.0f) Frame(0.03f);
    Frame(0.03f);
    // In steps of 0.03 the loop passes its end at 1.02, and the next frame gives 0.03. Carrying
    // the excess over would give 0.05.
    EXPECT_NEAR(indicator->lerptime, 0.03f, 1e-5f) << "restarts at the frame's duration, not at the excess";
}

TEST_F(Indicator, ASwipeStandsMovesRestsAndHides) {
    indicator->IndicateSwipeDown(Vec2{0, 0});
    const Vec3 start = indicator->hand()->localPosition();
    // Up to t = 1.0 in steps of 0.04 (the animation of a frame uses the time before the frame's step).
    for (int i = 0; i < 26; ++i) Frame(0.04f);
    // After 26 steps of 0.04 the clock reads 1.04, but the last animation still worked with 1.00.
    EXPECT_NEAR(indicator->lerptime, 1.04f, 1e-4f);
    EXPECT_TRUE(indicator->handPressed());
    // The movement starts at 0.67 seconds and takes another 0.67 for one unit. At 1.00 that is
    // 0.33 / 0.67, about 0.49.
    const float covered = (1.0f - 0.67f) / 0.67f;
    EXPECT_NEAR(start.y - indicator->hand()->localPosition().y, covered, 1e-3f) << "about 49% of the way down";
    while (indicator->lerptime <= 1.5f) Frame(0.04f);
    // The finger lifts before the hand disappears, so there is a rest between the two checks at
    // 1.5 and 1.8.
    EXPECT_FALSE(indicator->handPressed());
    while (indicator->lerptime <= 1.8f) Frame(0.04f);
    EXPECT_FALSE(indicator->hand()->activeSelf()) << "hidden after 1.67 s";
    // A new indication restarts the loop.
    indicator->IndicateSwipeUpFromThing(static_cast<ObjectController*>(nullptr));
    indicator->IndicateSwipeDown(Vec2{3, 3});
    EXPECT_FLOAT_EQ(indicator->lerptime, 0);
    EXPECT_FALSE(indicator->hand()->activeSelf());
}

TEST_F(Indicator, TheSwipeToAThingComesFromUpperLeftOrRight) {
    FreeMap();
    ObjectController* rock = Put(32, {1, -2});
    // The side can differ from call to call, so the placement is repeated and the sign of x
    // ignored. The direction has length 1: (2, 1) divided by the root of 5 is about (0.894,
    // 0.447).
    for (int i = 0; i < 20; ++i) {
        indicator->IndicateSwipeToThing(rock);
        const Vec2 d = indicator->startDirection;
        EXPECT_NEAR(std::abs(d.x), 2 / std::sqrt(5.f), 1e-5f);
        EXPECT_NEAR(d.y, 1 / std::sqrt(5.f), 1e-5f);
    }
}

class Overlay : public testsupport::TutorialScene {
protected:
    void BuildMore() override { overlay = LocalTutorialCanvas::Create(); }
    // Reads the alpha really drawn, which can differ from fadeLevel, as the last test here shows.
    float Alpha() const { return overlay->blackscreen->color.a; }
    LocalTutorialCanvas* overlay = nullptr;
};

TEST_F(Overlay, FadesToBlackInOneSecondAndFromBlackInTwo) {
    EXPECT_EQ(overlay->title->text, "");
    overlay->FadeFromBlack();
    eng().Frame(0.05f);
    EXPECT_GT(Alpha(), 0.9f) << "black first";
    // Together with the frame above this makes 21 frames, or 1.05 seconds: 1 - 1.05 / 2 = 0.475.
    for (int i = 0; i < 20; ++i) eng().Frame(0.05f);
    EXPECT_NEAR(Alpha(), 0.475f, 0.03f) << "half way after one second";
    for (int i = 0; i < 21; ++i) eng().Frame(0.05f);
    EXPECT_FLOAT_EQ(Alpha(), 0) << "clear after two seconds";

    overlay->FadeFromBlack();
    for (int i = 0; i < 5; ++i) eng().Frame(0.05f);
    // Called a quarter of a second into the other fade, when the screen is still mostly black. The
    // new fade does not continue from there but begins at 0.
    overlay->FadeToBlack();
    EXPECT_FLOAT_EQ(overlay->fadeLevel(), 0) << "restarts at clear";
    // 21 frames are 1.05 seconds, just over the one second that this fade lasts.
    for (int i = 0; i < 21; ++i) eng().Frame(0.05f);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_TRUE(overlay->fadingToBlack()) << "the flag stays at the end";
}

TEST_F(Overlay, HiddenItDoesNotFadeAndEveryOperationShowsIt) {
    overlay->FadeToBlack();
    overlay->gameObject().SetActive(false);
    // Half a second would bring a visible overlay to about 0.5, so a level of 0 shows that the
    // fade stands still while hidden.
    for (int i = 0; i < 10; ++i) eng().Frame(0.05f);
    EXPECT_FLOAT_EQ(overlay->fadeLevel(), 0);
    overlay->SetText("Tap the coat");
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_EQ(overlay->title->text, "Tap the coat");
    overlay->gameObject().SetActive(false);
    // Sets the drawn colour directly and bypasses the fade, which is why alpha becomes 1 while the
    // level remains 0.
    overlay->SetBlack();
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(overlay->fadeLevel(), 0) << "the level stays as it was";
}

}  // namespace
