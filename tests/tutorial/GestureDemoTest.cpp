// The gesture demo sequence played headless from its start to the scene it returns to: the eight demos in
// order with their titles, the hand at each pause mark, the fades, the next and quit buttons clicked with the
// pointer, the camera size level kept aside for the sequence and the "played" preference. A picture of each
// demo's first gesture goes to test-output/tutorial-demos/.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GestureDemoEntry.h"
#include "core/GlobalSettingsManager.h"
#include "net/MessagePlaybackDevice.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/demos/DemoController.h"
#include "tutorial/demos/DemoOverlayUI.h"
#include "tutorial/demos/GestureDemos.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2;

namespace {

// The sequence is told to return here. The scene is registered with an empty builder, so tests
// recognise the return by the active scene's name.
constexpr const char* kBackScene = "backFromDemos";

// The helpers look the controller and the demo up again at each call, because one demo replaces
// another during a sequence and a pointer kept from before a change no longer names the current
// demo.
class GestureDemoTest : public testsupport::GameTest {
protected:
    // The renderer is switched on because Shot saves real pictures, and the fixed size gives the
    // pointer positions a known screen.
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.withRenderer = true;
        c.width = 960;
        c.height = 540;
        return c;
    }
    // Both scenes must be known by name before a sequence starts. The demo templates are
    // registered last here, so a test can afterwards register its own builder under a demo's name
    // and have the sequence use it.
    void SetUp() override {
        testsupport::GameTest::SetUp();
        auto& scenes = eng().scenes();
        scenes.Register(DemoController::kSceneName, BuildGestureDemoScene);
        scenes.Register(kBackScene, [](engine::Scene&) {});
        NewScene("settings");
        RegisterGestureDemoTemplates();
    }
    DemoController* controller() { return eng().FindObjectOfType<DemoController>(true); }
    // Gives null both when the scene has no controller and when the controller has no demo yet,
    // which happens between two demos. Callers therefore wait for a non-null result before they
    // use it.
    BaseDemoImpl* demo() {
        auto* c = controller();
        return c ? c->demo() : nullptr;
    }
    bool InDemos() {
        auto* s = eng().scenes().activeScene();
        return s && s->name() == DemoController::kSceneName;
    }
    // A missing demo or hand counts as not shown, so a wait for the hand to go also ends when the
    // demo itself goes.
    bool HandShown() {
        auto* d = demo();
        auto* hand = d ? d->handObject() : nullptr;
        return hand && hand->activeSelf();
    }
    // Frames until the condition holds, at most the given seconds of frame time.
    bool RunUntil(const std::function<bool()>& pred, float seconds) { return eng().StepUntil(pred, int(seconds * 60)); }
    // Presses the button through injected pointer input instead of calling it directly, so layout
    // and hit testing are covered too. Press and release fall in separate frames, which makes one
    // click take two frames.
    void ClickOn(engine::ui::Button* button) {
        auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
        const engine::Rect r = rt->rect();
        // The rect is in the button's own coordinates: one from (-50, -20) with size 100 by 40 has
        // its centre at (0, 0), which is then converted to the screen.
        const Vec2 p = engine::ui::LocalToScreen(*rt, {r.x + r.width / 2, r.y + r.height / 2});
        engine::Input::Get().Inject(engine::InputEvent::MouseDown(p));
        Step();
        engine::Input::Get().Inject(engine::InputEvent::MouseUp(p));
        Step();
    }
    void Shot(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "tutorial-demos";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }
    // Starting does not give a demo at once, so this waits up to 60 frames for the first one.
    // Tests that replace a template must do so before this call.
    void Start() {
        DemoController::StartDemoSequence(kBackScene);
        ASSERT_TRUE(RunUntil([&] { return demo() != nullptr; }, 1));
    }
};

TEST_F(GestureDemoTest, TheEightDemosPlayInOrderWithTheirGesturesAndTheSequenceReturns) {
    auto& settings = GlobalSettingsManager::instance();
    // Level 2 differs from the sequence's own level 0, so the checks can tell the forced level
    // from the restored one.
    settings.SetCameraSizeLevel(2);
    // The preference has to be unset first, or finding it set after the start would prove nothing.
    ASSERT_FALSE(settings.gestureVideoPlayed());
    Start();
    EXPECT_EQ(settings.storedCameraSizeLevel(), 0) << "the sequence runs at level 0";
    EXPECT_TRUE(settings.gestureVideoPlayed());
    EXPECT_EQ(eng().prefs().GetInt(GlobalSettingsManager::kGestureVideoPlayedTag, 0), 1);

    // The number beside a title counts the gestures that show the hand, not the pause marks.
    // Eating has 1 here although its recording has two marks, since the first passes without the
    // hand.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Picking up items", 1}, {"Dropping items", 1}, {"Eating", 1}, {"Crafting things", 1},
        {"Using tools", 1},     {"Using a basket", 3}, {"Using clothes", 2}, {"Using a backpack", 2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        ASSERT_TRUE(InDemos());
        // Kept for the whole round. Once the demo may be gone, the pointer is just compared with
        // the current one and not followed.
        BaseDemoImpl* d = demo();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(DemoController::index(), int(i));
        // The index counts from 0 and the title from 1, so i = 2 must read "3/8 Eating".
        EXPECT_EQ(d->titleText(), "Control Gestures\n" + std::to_string(i + 1) + "/8 " + expected[i].first);
        EXPECT_TRUE(d->coverShown()) << "fades in from black";
        ASSERT_TRUE(RunUntil([&] { return !d->coverShown(); }, 1)) << "the opening fade ends within a second";
        // Each gesture: the hand comes, then goes and the recording goes on.
        for (int g = 0; g < expected[i].second; ++g) {
            ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 4)) << "gesture " << g;
            // One picture per demo is enough. The 50 steps are about 0.83 seconds, past the half
            // second in which the hand is still raised.
            if (g == 0) {
                Step(50);  // the finger is down by now
                Shot(DemoController::names()[i]);
            }
            ASSERT_TRUE(RunUntil([&] { return !HandShown(); }, 3));
            // The device stands still while the hand is shown. If it stayed paused, the recording
            // could not reach its next mark.
            EXPECT_FALSE(d->device()->paused());
        }
        // Three seconds after the last gesture the closing fade starts and the next demo loads.
        ASSERT_TRUE(RunUntil([&] { return demo() != d; }, 5));
        // After the eighth demo no other follows, so waiting for a new one would fail there.
        if (i + 1 < expected.size()) {
            ASSERT_TRUE(RunUntil([&] { return demo() != nullptr; }, 1));
        }
    }
    ASSERT_TRUE(RunUntil([&] { return eng().scenes().activeScene()->name() == kBackScene; }, 1));
    EXPECT_EQ(settings.storedCameraSizeLevel(), 2) << "the level from before the sequence is back";
}

TEST_F(GestureDemoTest, QuitEndsTheSequenceAndNextOnTheLastDemoToo) {
    // A level other than 0 shows that quitting restores the stored value just as a full run does.
    GlobalSettingsManager::instance().SetCameraSizeLevel(1);
    Start();
    // The next button: demo 1 fades out and demo 2 comes.
    ClickOn(demo()->overlay()->jumpToNextButton.get());
    // If this click counted as well, the index would move on to 2 and the title to 3/8, and the
    // two waits below would not find demo 2.
    ClickOn(demo()->overlay()->jumpToNextButton.get());  // a second click in the fade skips nothing
    ASSERT_TRUE(RunUntil([&] { return DemoController::index() == 1 && demo(); }, 2));
    ASSERT_TRUE(RunUntil([&] { return demo() && demo()->titleText().find("2/8") != std::string::npos; }, 1));
    // Quit on demo 2: after its fade the sequence is over.
    Step(10);
    ClickOn(demo()->overlay()->quitDemoButton.get());
    ASSERT_TRUE(RunUntil([&] { return eng().scenes().activeScene()->name() == kBackScene; }, 2));
    EXPECT_EQ(GlobalSettingsManager::instance().storedCameraSizeLevel(), 1);

    // Next on the last demo ends it the same way.
    DemoController::StartDemoSequence(kBackScene);
    // The second sequence begins again at demo 1, although the first was left at demo 2.
    ASSERT_TRUE(RunUntil([&] { return demo() != nullptr; }, 1));
    // Seven clicks lead from index 0 to index 7, the last demo. The index is read before the click
    // because it changes some frames later, with the fade.
    for (int i = 0; i < 7; ++i) {
        const int at = DemoController::index();
        ClickOn(demo()->overlay()->jumpToNextButton.get());
        ASSERT_TRUE(RunUntil([&] { return DemoController::index() == at + 1 && demo(); }, 2));
    }
    EXPECT_EQ(demo()->titleText(), "Control Gestures\n8/8 Using a backpack");
    // With no ninth demo to go to, next must lead to the back scene, as quit does.
    ClickOn(demo()->overlay()->jumpToNextButton.get());
    ASSERT_TRUE(RunUntil([&] { return eng().scenes().activeScene()->name() == kBackScene; }, 2));
}

TEST_F(GestureDemoTest, EatingPassesItsFirstMarkAndTheBasketDemoPassesAFourth) {
    // The basket demo with a fourth pause mark after its three gestures.
    auto& scenes = eng().scenes();
    std::vector<MessagePlaybackDevice::Records> recs;
    {
        // The probe serves to parse the shipped recording. Its records are copied out before it
        // goes out of scope, so they can be extended below.
        MessagePlaybackDevice probe;
        ASSERT_TRUE(probe.LoadJsonRecording(*eng().resources().LoadText("GestureDemos/UseBasketDemo")));
        recs = probe.records();
    }
    // The extra mark comes half a second after the last record: if that one is at 12.0, the mark
    // is at 12.5. Being last, it keeps the records in time order.
    recs.push_back({recs.back().time + 0.5f, "", MessagePlaybackDevice::kPauseAction});
    const std::string fourMarks = MessagePlaybackDevice::SaveJsonRecording(recs);
    // Takes the place of the demo registered in SetUp under the same name. The text is captured by
    // value because the builder runs later, when the sequence reaches this demo.
    scenes.RegisterTemplate("UseBasketDemo", [fourMarks](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create("UseBasketDemo", parent);
        auto* d = root->AddComponent<UseBasketDemo>();
        d->recording = fourMarks;
        d->overlayTemplate = DemoOverlayUI::kTemplateName;
        return root;
    });

    Start();
    // Two clicks skip from index 0 to index 2, the eating demo, and the cast below confirms the
    // type.
    for (int i = 0; i < 2; ++i) {
        ClickOn(demo()->overlay()->jumpToNextButton.get());
        ASSERT_TRUE(RunUntil([&] { return DemoController::index() == i + 1 && demo(); }, 2));
    }
    auto* eat = dynamic_cast<EatFoodDemo*>(demo());
    ASSERT_NE(eat, nullptr);
    // The count rises at a mark even when no gesture follows, which makes the silent first mark
    // observable.
    ASSERT_TRUE(RunUntil([&] { return eat->pauseCount() == 1; }, 2));
    EXPECT_FALSE(HandShown()) << "the first mark passes without the hand";
    EXPECT_FALSE(eat->device()->paused());
    ASSERT_TRUE(RunUntil([&] { return eat->pauseCount() == 2; }, 2));
    EXPECT_TRUE(HandShown());
    // The swipe onto the player: from one up and one to the right of the body point.
    EXPECT_NEAR(eat->targetPos().x + 1, eat->currPos().x, 0.01);
    ASSERT_TRUE(RunUntil([&] { return !HandShown(); }, 3));
    int frames = 0;
    // The condition runs once per frame, so the comma expression counts frames while it waits.
    // About 210 of them make 3.5 seconds, and the tolerance allows 12 either way.
    ASSERT_TRUE(RunUntil([&] { return ++frames, demo() != eat; }, 5));
    EXPECT_NEAR(frames / 60.0, 3.5, 0.2) << "three seconds, then the half-second fade";
    ASSERT_TRUE(RunUntil([&] { return demo() != nullptr; }, 1));

    // Crafting, at index 3, followed by itself after eating. Two clicks lead from there to index
    // 5, the basket demo.
    for (int i = 3; i < 5; ++i) {
        ClickOn(demo()->overlay()->jumpToNextButton.get());
        ASSERT_TRUE(RunUntil([&] { return DemoController::index() == i + 1 && demo(); }, 2));
    }
    auto* basket = dynamic_cast<UseBasketDemo*>(demo());
    ASSERT_NE(basket, nullptr);
    WorldMap* map = basket->map();
    // 1: a tap on the basket, the hand at its bottom point and not moving.
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 3));
    ObjectController* obj = map->GetObject(3, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->id(), 292);
    EXPECT_NEAR(basket->currPos().y, obj->lowestWdPosY(), 1e-4);
    // A full second is longer than the raised half second, so a swipe would have left its starting
    // point by now.
    Step(60);
    EXPECT_NEAR(basket->currPos().y, obj->lowestWdPosY(), 1e-4);
    ASSERT_TRUE(RunUntil([&] { return !HandShown(); }, 2));
    // 2: a swipe down onto it from 1.3 above, reaching it in about a second after the press.
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 3));
    // Fetched again because the gesture before may have changed what lies on the cell, and the old
    // pointer with it.
    obj = map->GetObject(3, 0);
    const float bottom = obj->lowestWdPosY();
    EXPECT_NEAR(basket->currPos().y, bottom + 1.3f, 1e-3);
    frames = 0;
    // Closer than 0.1 counts as arrived. The expected 1.5 seconds are about 90 frames from the
    // hand's appearance, give or take 9.
    ASSERT_TRUE(RunUntil([&] { return ++frames, std::abs(basket->currPos().y - bottom) < 0.1f; }, 2));
    EXPECT_NEAR(frames / 60.0, 1.5, 0.15) << "half a second raised, then about a second of movement";
    ASSERT_TRUE(RunUntil([&] { return !HandShown(); }, 2));
    // 3: a swipe up from it.
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 3));
    // The reverse of the second gesture: the hand starts at the low point and its target lies 1.3
    // above.
    EXPECT_NEAR(basket->targetPos().y, basket->currPos().y + 1.3f, 1e-3);
    ASSERT_TRUE(RunUntil([&] { return !HandShown(); }, 3));
    // 4: passed at once.
    ASSERT_TRUE(RunUntil([&] { return basket->pauseCount() == 4; }, 2));
    // The three gestures use up the demo's hand movements, so an extra mark must neither show the
    // hand nor hold the playback.
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(basket->device()->paused());
}

TEST_F(GestureDemoTest, ARecordingThatDoesNotParsePlaysNothingAndTheButtonsStillLeadOn) {
    eng().scenes().RegisterTemplate("PickupObjectDemo", [](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create("PickupObjectDemo", parent);
        auto* d = root->AddComponent<PickupObjectDemo>();
        // The text is well-formed JSON, but 300 does not fit into a byte, whose largest value is
        // 255. The recording as a whole is refused, which leaves no records.
        d->recording = "{\"recs\": [{\"time\": 0, \"bytes\": [300]}]}";
        d->overlayTemplate = DemoOverlayUI::kTemplateName;
        return root;
    });
    Start();
    BaseDemoImpl* d = demo();
    EXPECT_TRUE(d->device()->records().empty());
    // Expected to run out: the full 240 frames pass without a hand.
    ASSERT_FALSE(RunUntil([&] { return HandShown(); }, 4)) << "no pause mark, no gesture";
    // The closing fade is timed from the last gesture, so without one the demo stays until a
    // button is used.
    EXPECT_EQ(demo(), d) << "the demo waits for a button";
    ClickOn(d->overlay()->quitDemoButton.get());
    ASSERT_TRUE(RunUntil([&] { return eng().scenes().activeScene()->name() == kBackScene; }, 2));
}

TEST_F(GestureDemoTest, TheEntryOfTheLowerScreensStartsTheSequenceOnceItIsSet) {
    // The entry is static and outlives a test, so it is emptied first and again at the end, to
    // keep tests independent of their order.
    GestureDemoEntry::Set(nullptr);
    GestureDemoEntry::Start(kBackScene);
    // Scene changes take effect in later frames, so a wrongly started sequence gets two frames to
    // show itself.
    Step(2);
    EXPECT_FALSE(InDemos()) << "not set: nothing starts";
    GestureDemoEntry::Set(DemoController::StartDemoSequence);
    GestureDemoEntry::Start(kBackScene);
    ASSERT_TRUE(RunUntil([&] { return demo() != nullptr; }, 1));
    EXPECT_EQ(DemoController::nextSceneName(), kBackScene);
    EXPECT_EQ(DemoController::index(), 0);
    GestureDemoEntry::Set(nullptr);
}

}  // namespace
