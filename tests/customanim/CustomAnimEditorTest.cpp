// The clip editor's scene and editing panel, driven by the pointer: start-up (the character, the puppet, fifteen
// clips), recording a limb by dragging its hand in record mode and saving it, the cursor's step buttons, the
// selection of sections, the kind switch, a save the store cannot write, simple mode's one-pose clips, the
// return to the lobby, and a preview that outlives the tracks it was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/GlobalSettingsManager.h"
#include "core/Singleton.h"
#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimationSectionUIController.h"
#include "customanim/BaseAnimationTrack.h"
#include "customanim/CustomAnimEditingUIController.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/CustomAnimSceneController.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "customanim/DragFollower.h"
#include "customanim/LimbAnimationTrackController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "players/PlayerController.h"
#include "support/UiFixture.h"
#include "world/ObjectController.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

constexpr float kTick = 1.0f / 60;

class EditorTest : public testsupport::UiTest {
protected:
    engine::EngineConfig Config() override {
        auto c = testsupport::RenderConfig(1280, 720);
        c.dataDir = dir.path();
        return c;
    }
    void SetUp() override {
        ResetSingletons();
        UiTest::SetUp();
        eng().scenes().Register("lobby", [](engine::Scene&) {});
    }
    // Opens the editor's scene (in simple mode when asked) and waits for its panel.
    void Open(bool simple = false) {
        eng().scenes().Register(CustomAnimSceneController::kSceneName, [simple](engine::Scene& scene) {
            BuildCustomAnimatorScene(scene);
            if (!simple) return;
            auto* controller = engine::Engine::Current().FindObjectOfType<CustomAnimSceneController>();
            auto* made = engine::ui::InstantiateUnder("CustomAnimEditor", controller->uiRoot.get());
            made->GetComponent<CustomAnimEditingUIController>()->simpleMode = true;
        });
        ASSERT_TRUE(eng().scenes().LoadSceneNow(CustomAnimSceneController::kSceneName));
        Step();
        scene = eng().FindObjectOfType<CustomAnimSceneController>();
        ASSERT_NE(scene, nullptr);
        for (int i = 0; i < 10 && !scene->ready(); ++i) Step();
        ASSERT_TRUE(scene->ready());
        Step(2);
        editor = scene->editor();
        puppet = editor->ragdoll();
        selector = eng().FindObjectOfType<CustomAnimSelectionUIController>(true);
        ASSERT_NE(selector, nullptr);
    }
    // Starts from a new, empty clip.
    void NewClip() {
        editor->OnTrySelectAnimation(nullptr);
        Step(2);
    }
    void Press(engine::ui::Button* b) { Click(&b->gameObject()); }
    engine::Vec2 HandOf(RagdollLimbController* limb) { return ScreenOf(&limb->handle()->gameObject()); }
    // Drags the hand of a limb by an offset, one frame a step.
    void DragHand(RagdollLimbController* limb, engine::Vec2 by, int steps = 30) {
        const engine::Vec2 from = HandOf(limb);
        UiTest::Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(engine::Vec2::Lerp(from, from + by, static_cast<float>(i) / steps));
        Release(from + by);
    }
    std::vector<ECustomAnimatable> TrackTypes() {
        std::vector<ECustomAnimatable> out;
        for (auto* t : editor->tracks()) out.push_back(t->type());
        return out;
    }
    AnimDataPack Stored(const std::string& guid) {
        std::string raw, version, name;
        AnimDataPack pack;
        EXPECT_TRUE(CustomAnimManager::singleton()->LoadAnimation(guid, raw, version, name));
        EXPECT_TRUE(pack.DeserializeFromBytes(raw, version));
        return pack;
    }
    const TrackData* Part(const AnimDataPack& pack, ECustomAnimatable t) {
        for (const auto& p : pack.tracks)
            if (p.t == t) return &p;
        return nullptr;
    }

    testsupport::TempDir dir;
    CustomAnimSceneController* scene = nullptr;
    CustomAnimEditingUIController* editor = nullptr;
    RagdollUIController* puppet = nullptr;
    CustomAnimSelectionUIController* selector = nullptr;
};

TEST_F(EditorTest, TheSceneMakesTheCharacterThePuppetAndFifteenClips) {
    Open();
    ObjectController* character = scene->character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->GetComponent<PlayerController>(), nullptr);
    EXPECT_NE(character->GetComponent<CustomAnimPlaybackWrapper>(), nullptr);
    EXPECT_FLOAT_EQ(character->currentAge(), 20);
    EXPECT_EQ(puppet->character(), character);
    EXPECT_TRUE(puppet->gameObject().IsChildOf(editor->ragdollPanel.get()));
    EXPECT_FLOAT_EQ(puppet->scale(), CustomAnimSceneController::PuppetScale(1280, 720));
    EXPECT_EQ(CustomAnimManager::singleton()->permanentCount(), 15);
    EXPECT_FALSE(editor->waitingPanel->activeSelf());
    EXPECT_EQ(TrackTypes(), (std::vector<ECustomAnimatable>{ECustomAnimatable::Head, ECustomAnimatable::Body,
                                                           ECustomAnimatable::LeftArm, ECustomAnimatable::RightArm,
                                                           ECustomAnimatable::LeftLeg, ECustomAnimatable::RightLeg,
                                                           ECustomAnimatable::Flip, ECustomAnimatable::Speech}));
    // The screen's sizes: 1.4 up to 1.8 for tall screens.
    EXPECT_FLOAT_EQ(CustomAnimSceneController::PuppetScale(1000, 1780), 1.8f);
    EXPECT_FLOAT_EQ(CustomAnimSceneController::PuppetScale(1000, 1540), 1.6f);
    // The speech line takes one line of at most 25 characters.
    NewClip();
    Click(&editor->inputField->gameObject());
    Type("abcdefghijklmnopqrstuvwxyz0123");
    Key(engine::Key::Return);
    EXPECT_EQ(puppet->speechCtrl->text(), "abcdefghijklmnopqrstuvwxy");
}

// The tracks' labels are terms of the tables: in Chinese every part's label reads its Chinese name, drawn.
TEST_F(EditorTest, TheTrackLabelsReadInTheChosenLanguage) {
    GlobalSettingsManager::instance().SetFirstLanguage("zh");
    Open();
    const std::map<ECustomAnimatable, std::string> names = {
        {ECustomAnimatable::Head, "头"},       {ECustomAnimatable::LeftArm, "后臂"}, {ECustomAnimatable::RightArm, "前臂"},
        {ECustomAnimatable::LeftLeg, "后腿"},  {ECustomAnimatable::RightLeg, "前腿"}, {ECustomAnimatable::Flip, "朝向"},
        {ECustomAnimatable::Body, "身体"},     {ECustomAnimatable::Speech, "说话"}};
    ASSERT_EQ(editor->tracks().size(), names.size());
    Step();
    for (auto* t : editor->tracks()) {
        auto* track = dynamic_cast<BaseAnimationTrack*>(t);
        ASSERT_NE(track, nullptr);
        auto* label = track->gameObject().FindChild("Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetComponent<engine::ui::Text>()->text, names.at(t->type()));
        EXPECT_TRUE(Drew(names.at(t->type()))) << names.at(t->type());
    }
    GlobalSettingsManager::instance().SetFirstLanguage("en");
}

TEST_F(EditorTest, AHandDraggedInRecordModeIsRecordedAndSavedThroughTheStore) {
    Open();
    NewClip();
    Press(editor->recordModeButton.get());
    EXPECT_FALSE(editor->snapshotMode());
    DragHand(puppet->rightArm, {-60, 50});
    auto* arm = dynamic_cast<LimbAnimationTrackController*>(editor->FindTrack(ECustomAnimatable::RightArm));
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->sections().size(), 1u);
    EXPECT_FALSE(editor->advancing());
    // The cursor waits one tick after the recorded stretch.
    EXPECT_NEAR(editor->cursor(), arm->sections()[0]->end() + kTick, 1.5f * kTick);
    EXPECT_GT(arm->sections()[0]->length(), 0.2f);
    EXPECT_TRUE(editor->saveButton->interactable);
    const std::string before = selector->selectedGuid();
    Press(editor->saveButton.get());
    EXPECT_FALSE(editor->anyDirtyTrack());
    EXPECT_FALSE(editor->saveButton->interactable);
    const std::string guid = selector->selectedGuid();
    EXPECT_FALSE(guid.empty());
    EXPECT_NE(guid, before);
    const AnimDataPack pack = Stored(guid);
    ASSERT_EQ(pack.tracks.size(), 8u);
    const TrackData* part = Part(pack, ECustomAnimatable::RightArm);
    ASSERT_NE(part, nullptr);
    std::vector<AngleAnimData> upper, lower;
    ASSERT_TRUE(TrackPayloads::DecodeLimb(part->d, upper, lower));
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(lower.size(), 1u);
    // The clip reloads as it was recorded.
    editor->OnRefreshStatesFromSelected();
    Step(2);
    arm = dynamic_cast<LimbAnimationTrackController*>(editor->FindTrack(ECustomAnimatable::RightArm));
    ASSERT_EQ(arm->sections().size(), 1u);
    EXPECT_EQ(arm->SerializeToBytes(), part->d);
}

TEST_F(EditorTest, TheStepButtonsMoveToTheNeighbouringStepsAndStopAtTheEnds) {
    Open();
    NewClip();
    editor->timeCursor->SetValue(1.25f);
    Press(editor->forwardTimeButton.get());
    EXPECT_FLOAT_EQ(editor->cursor(), 1.5f);
    editor->timeCursor->SetValue(1.25f);
    Press(editor->backwardTimeButton.get());
    EXPECT_FLOAT_EQ(editor->cursor(), 0.5f);
    editor->timeCursor->SetValue(0);
    EXPECT_FALSE(editor->backwardTimeButton->interactable);
    EXPECT_TRUE(editor->forwardTimeButton->interactable);
    editor->timeCursor->SetValue(10);
    EXPECT_FALSE(editor->forwardTimeButton->interactable);
}

TEST_F(EditorTest, SectionsAreSelectedByTapAndTheSelectionFollowsDeletions) {
    Open();
    NewClip();
    auto* head = editor->FindTrack(ECustomAnimatable::Head);
    for (float t : {1.0f, 3.0f}) {
        editor->timeCursor->SetValue(t);
        float passEnd = 0;
        ASSERT_TRUE(head->TakeSnapshot(-1, passEnd));
    }
    ASSERT_EQ(head->sections().size(), 4u);  // two snapshots, each with its filler
    Step(2);
    auto* last = head->sections().back().get();
    Click(&last->gameObject());
    EXPECT_EQ(editor->selectedSection(), last);
    EXPECT_EQ(editor->selectedTrack(), head);
    EXPECT_TRUE(editor->trackSpecificsRoot->activeSelf());
    EXPECT_TRUE(editor->deleteSelectedButton->interactable);
    // Tapping it again clears the section and the track.
    Click(&last->gameObject());
    EXPECT_EQ(editor->selectedSection(), nullptr);
    EXPECT_EQ(editor->selectedTrack(), nullptr);
    EXPECT_FALSE(editor->trackSpecificsRoot->activeSelf());
    // Deleting the last section selects the one before it.
    Click(&last->gameObject());
    auto* before = head->sections()[2].get();
    Press(editor->deleteSelectedButton.get());
    EXPECT_EQ(editor->selectedSection(), before);
    EXPECT_EQ(head->sections().size(), 3u);
    // A tap on the empty strip of another track selects that track alone.
    auto* flip = editor->FindTrack(ECustomAnimatable::Flip);
    Click(ScreenOf(flip->sectionRoot.get(), {0.9f, 0.5f}));
    EXPECT_EQ(editor->selectedSection(), nullptr);
    EXPECT_EQ(editor->selectedTrack(), flip);
    EXPECT_TRUE(editor->lockTrackButton->interactable);
    EXPECT_FALSE(editor->deleteSelectedButton->interactable);
    Press(editor->lockTrackButton.get());
    EXPECT_TRUE(flip->locked());
}

TEST_F(EditorTest, SwitchingTheKindRebuildsTheTracksKeepsTheSpeechAndSaves) {
    Open();
    NewClip();
    puppet->speechCtrl->SetText("hop");
    Press(editor->snapshotButton.get());
    editor->Save();
    const std::string before = selector->selectedGuid();
    EXPECT_TRUE(editor->switchToJumpButton->gameObject().activeSelf());
    EXPECT_FALSE(editor->switchToStandButton->gameObject().activeSelf());
    Press(editor->switchToJumpButton.get());
    EXPECT_EQ(editor->animationKind(), ECustomAnimKind::Jump);
    EXPECT_EQ(puppet->animationKind(), ECustomAnimKind::Jump);
    EXPECT_EQ(puppet->speechCtrl->text(), "hop");
    EXPECT_NE(selector->selectedGuid(), before);
    EXPECT_EQ(Stored(selector->selectedGuid()).kind, ECustomAnimKind::Jump);
    EXPECT_FALSE(editor->switchToJumpButton->gameObject().activeSelf());
    EXPECT_TRUE(editor->switchToStandButton->gameObject().activeSelf());
    // The kind it already is: nothing.
    const std::string jumpGuid = selector->selectedGuid();
    editor->OnKindSwitchClicked(ECustomAnimKind::Jump);
    EXPECT_EQ(selector->selectedGuid(), jumpGuid);
}

TEST_F(EditorTest, ASaveTheStoreCannotWriteKeepsTheChangesAndTheEditorOpen) {
    Open();
    NewClip();
    float passEnd = 0;
    editor->timeCursor->SetValue(1);
    editor->FindTrack(ECustomAnimatable::Head)->TakeSnapshot(-1, passEnd);
    // The index cannot be written where a folder stands in its place.
    fs::remove(dir.File(CustomAnimManager::kIndexFile));
    fs::create_directory(dir.File(CustomAnimManager::kIndexFile));
    engine::LogCapture log;
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The clip could not be saved"));
    EXPECT_TRUE(editor->anyDirtyTrack());
    EXPECT_TRUE(editor->saveButton->interactable);
    Press(editor->returnButton.get());
    Step(2);
    EXPECT_NE(eng().FindObjectOfType<CustomAnimEditingUIController>(), nullptr);
    // Once the store can write again, return saves and goes to the lobby.
    fs::remove(dir.File(CustomAnimManager::kIndexFile));
    Press(editor->returnButton.get());
    Step(2);
    // Nothing of the editor outlives its scene.
    EXPECT_EQ(eng().FindObjectOfType<CustomAnimEditingUIController>(true), nullptr);
    EXPECT_EQ(eng().FindObjectOfType<RagdollUIController>(true), nullptr);
}

TEST_F(EditorTest, InSimpleModeEveryLetGoRewritesTheClipAsOnePoseAndSavesIt) {
    Open(true);
    EXPECT_EQ(editor->FindTrack(ECustomAnimatable::Flip), nullptr);
    EXPECT_FALSE(editor->snapshotButton->gameObject().activeSelf());
    EXPECT_FALSE(puppet->faceLeftButton->gameObject().activeSelf());
    NewClip();
    const std::string before = selector->selectedGuid();
    // Holding the right leg straightens and blocks the left one.
    puppet->leftLeg->SetUpperAngleDegree(30);
    const engine::Vec2 foot = HandOf(puppet->rightLeg);
    UiTest::Press(foot);
    MoveTo(foot + engine::Vec2{30, 10});
    EXPECT_FALSE(puppet->leftLeg->handle()->interactable());
    EXPECT_NEAR(puppet->leftLeg->upperAngleDegree(), 0, 1e-3f);
    Release(foot + engine::Vec2{30, 10});
    EXPECT_TRUE(puppet->leftLeg->handle()->interactable());
    const std::string guid = selector->selectedGuid();
    EXPECT_NE(guid, before);
    EXPECT_FALSE(editor->anyDirtyTrack());
    const AnimDataPack pack = Stored(guid);
    EXPECT_EQ(Part(pack, ECustomAnimatable::Flip), nullptr);
    const TrackData* leg = Part(pack, ECustomAnimatable::RightLeg);
    ASSERT_NE(leg, nullptr);
    std::vector<AngleAnimData> upper, lower;
    ASSERT_TRUE(TrackPayloads::DecodeLimb(leg->d, upper, lower));
    ASSERT_EQ(upper.size(), 1u);  // a 0.2 s transition into the pose, then 0.1 s of it
    EXPECT_NEAR(upper[0].fTimeOffset(), 0.0f, kTick);
    EXPECT_NEAR(upper[0].fTimeOffset() + upper[0].fLength(), 0.3f, 1.5f * kTick);
    EXPECT_GE(editor->cursor(), 0.3f);
    // Play runs the clip on the character.
    Press(editor->playButton.get());
    EXPECT_FALSE(puppet->reflect);
    EXPECT_TRUE(scene->character()->GetComponent<CustomAnimPlaybackWrapper>()->playing());
}

TEST_F(EditorTest, APreviewKeepsPlayingAfterAllTracksAreRebuilt) {
    Open();
    NewClip();
    Press(editor->recordModeButton.get());
    DragHand(puppet->rightArm, {-50, 60});
    puppet->speechCtrl->SetText("hi there");
    Press(editor->recordModeButton.get());
    Press(editor->snapshotButton.get());
    Press(editor->saveButton.get());
    Step(2);
    ASSERT_GT(editor->globalEndTime(), 1.0f);
    puppet->PlayAnimationForCharacter(editor->tracks(), ECustomAnimKind::Normal);
    auto* player = scene->character()->GetComponent<CustomAnimPlaybackWrapper>();
    ASSERT_TRUE(player->playing()) << player->core()->fullLength();
    // The preview shares the arm's spans; the tracks go (the kind switch rebuilds them all while the preview
    // plays on), the spans stay with the preview and the facing and speech it took from the tracks are let go.
    const size_t spans = player->core()->rightArmUpperAngle()->recordings().size();
    ASSERT_GT(spans, 0u);
    Press(editor->switchToJumpButton.get());
    Step(3);
    ASSERT_TRUE(player->playing());
    EXPECT_EQ(player->core()->rightArmUpperAngle()->recordings().size(), spans);
    EXPECT_EQ(player->core()->speech(), nullptr);
    Step(30);
    // And a preview of the new (empty) tracks replaces it.
    puppet->PlayAnimationForCharacter(editor->tracks(), ECustomAnimKind::Normal);
    Step(3);
}

}  // namespace
