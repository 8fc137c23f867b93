// The tutorial scene's entry: the start and end announcements, the settings' audio mixer kept when one is
// installed, the interaction layer switched on, and the lesson's first state entered no earlier than two frames
// after the wiring, once a tenth of a second has passed.
#include <gtest/gtest.h>

#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/TutorialScene.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/lessons/LessonStateMachine.h"

using namespace game;

namespace {

struct CountingMixer : IMasterAudioMixer {
    void SetFloat(const std::string&, float) override {}
};

class TutorialSceneTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        testsupport::GameTest::SetUp();
        eng().scenes().Register(kLocalTutorialScene, BuildLocalTutorialScene);
        eng().scenes().Register("empty", [](engine::Scene&) {});
        starts = LocalTutorial::Bootstrap::localTutorialStartEvent().Subscribe([this] { ++started; });
        finishes = LocalTutorial::Bootstrap::localTutorialFinishEvent().Subscribe([this] { ++finished; });
    }
    void TearDown() override {
        GlobalSettingsManager::SetAudioMixer(nullptr);
        testsupport::GameTest::TearDown();
    }
    LocalTutorial::Manager* manager() { return eng().FindObjectOfType<LocalTutorial::Manager>(true); }

    int started = 0, finished = 0;
    engine::Subscription starts, finishes;
};

TEST_F(TutorialSceneTest, TheEntryAnnouncesTheTutorialWiresTheSceneAndStartsTheLessonAfterAFrameAndATenth) {
    auto earlier = std::make_shared<CountingMixer>();
    GlobalSettingsManager::SetAudioMixer(earlier);
    ASSERT_TRUE(eng().scenes().LoadSceneNow(kLocalTutorialScene));
    EXPECT_EQ(started, 1) << "announced when the entry object is enabled";
    auto* interaction = eng().FindObjectOfType<InteractionManager>(true);
    ASSERT_NE(interaction, nullptr);
    EXPECT_FALSE(interaction->enabled()) << "off until the entry object starts";

    Step();  // the wiring
    EXPECT_TRUE(interaction->enabled());
    EXPECT_TRUE(interaction->gameObject().GetComponent<InputController>()->enabled());
    EXPECT_EQ(GlobalSettingsManager::audioMixer(), earlier) << "an installed mixer stays";
    ASSERT_NE(manager(), nullptr);
    LessonStateMachine* lesson = manager()->lesson();
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->gameObject().name(), "TemplateLessonFSM");
    EXPECT_EQ(manager()->gameObject().name(), "LocalTutorialManager");
    // The hint and the hand stay hidden until the first step.
    EXPECT_FALSE(lesson->ui()->gameObject().activeSelf());

    // One frame, then more than 0.1 s of frame time (7 frames of 1/60 s), then the first state.
    int frames = 0;
    while (!lesson->currentState() && frames < 60) Step(), ++frames;
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 9);
    ASSERT_NE(lesson->currentState(), nullptr);
    EXPECT_EQ(GlobalSettingsManager::instance().storedCameraSizeLevel(), 1);

    // Leaving the scene any other way than the lesson's end announces the end and keeps the tutorial switch.
    ASSERT_TRUE(eng().scenes().LoadSceneNow("empty"));
    Step();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(GlobalSettingsManager::instance().tutorialMode());
}

TEST_F(TutorialSceneTest, TheSceneInstallsItsOwnMixerWhenNoneIsInstalled) {
    GlobalSettingsManager::SetAudioMixer(nullptr);
    ASSERT_TRUE(eng().scenes().LoadSceneNow(kLocalTutorialScene));
    Step();
    EXPECT_NE(GlobalSettingsManager::audioMixer(), nullptr);
}

}  // namespace
