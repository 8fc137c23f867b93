// The in-world guide: which marker near the self player is the nearest, what goes to the notification banner
// (text and sound), when nothing is queued again, and the "done" marker that ends the tutorial mode.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GlobalSettingsManager.h"
#include "players/hud/InGameNotificationController.h"
#include "tutorial/TutorialFixture.h"
#include "tutorial/demos/TutorialGuideController.h"
#include "world/ObjectRawData.h"

using namespace game;
using engine::Vec2Int;
using engine::Vec3;

namespace {

class TutorialGuideTest : public testsupport::TutorialScene {
protected:
    void SetUp() override {
        testsupport::TutorialScene::SetUp();
        FreeMap();
        self = producer.SpawnPlayer(1, {0, 0}, HumanGender::Female, SkinTone::Medium, 20, false);
        ASSERT_NE(self, nullptr);
        Step(2);
        StandAt({0, 0});
        // The banner sits under a hidden parent, so that what is queued stays in its queue to be read.
        auto* hidden = engine::GameObject::Create("HiddenHud");
        hidden->SetActive(false);
        auto* b = engine::GameObject::Create("Banner");
        // The parent is set before the component is added, so the banner is under the inactive
        // object from its first moment.
        b->SetParent(hidden, false);
        banner = b->AddComponent<InGameNotificationController>();
    }
    // Moves the player at once, without a walk; the guide notices at a later check.
    void StandAt(Vec2Int cell) { self->gameObject().SetPosition({float(cell.x), float(cell.y), 0}); }
    // A stone whose description carries the marker text.
    void Marker(Vec2Int cell, const std::string& description) {
        ObjectController* o = Put(33, cell);
        ASSERT_NE(o, nullptr);
        // The data is copied before the description changes, so other stones and the catalogue
        // keep their own text.
        auto data = std::make_shared<ObjectRawData>(o->rawData());
        data->description = description;
        o->SetDefinition(data, {});
    }
    void StartGuide() {
        guide = engine::GameObject::Create("Guide")->AddComponent<TutorialGuideController>();
        guide->Initialize(map, banner);
        // Two steps are enough for the first check, so tests may read lastIndex or the queue right
        // after this. Markers must be placed beforehand.
        Step(2);
    }
    // Counts 60 steps to the second and rounds up: 0.5 becomes 30 steps.
    void Wait(float seconds) { Step(int(std::ceil(seconds * 60))); }
    // An unknown index gives "?", so a wrong number shows up as a text mismatch rather than an
    // access to an empty optional.
    static std::string Hint(int index) { return TutorialContents().Get(index).value_or("?"); }
    static bool NoSound(const Vec3& p) { return std::isinf(p.x) && std::isinf(p.y) && std::isinf(p.z); }

    PlayerController* self = nullptr;
    InGameNotificationController* banner = nullptr;
    TutorialGuideController* guide = nullptr;
};

TEST_F(TutorialGuideTest, MarkerDescriptionsAndHintTexts) {
    // A marker needs the lower-case word, a blank and a number. The first match wins, so 601 is
    // taken over 7, and a number too large for an int counts as no marker.
    struct Case {
        const char* description;
        std::optional<int> index;
    } cases[] = {
        {"Marker Stone#tutorial 5", 5},
        {"tutorial 601 and tutorial 7", 601},
        {"Hall#tutorial 21 done", 21},
        {"tutorial5", std::nullopt},
        {"Tutorial 5", std::nullopt},
        {"tutorial x", std::nullopt},
        {"tutorial 99999999999999", std::nullopt},
        {"Big Hard Rock", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialGuideController::MarkerIndex(c.description), c.index) << c.description;

    TutorialContents contents;
    EXPECT_EQ(contents.sources().size(), 30u);
    // Place in the list and hint number are different things: Get goes by number, which is why 28
    // finds nothing although there are 30 entries.
    EXPECT_EQ(contents.sources()[6].index, 601) << "list order";
    EXPECT_EQ(contents.Get(27), "Hmm, I wonder if there is a way out of here...?");
    EXPECT_EQ(contents.Get(1902)->rfind("If you touch and hold", 0), 0u);
    EXPECT_FALSE(contents.Get(28));
    EXPECT_FALSE(contents.Get(-1));

    // The re-break for Chinese and Japanese: one entry a frame, the blanks of the text gone.
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<TutorialGuideController>();
    // The component serves just as host for the routine, which rewrites contents in place while
    // frames pass.
    runner->StartRoutine(contents.CJReformat(12, 3));
    Step(2);
    EXPECT_EQ(contents.Get(1)->find("You are"), std::string::npos);
    EXPECT_NE(contents.Get(27)->find("I wonder"), std::string::npos) << "later entries still wait";
    // At one entry a frame, 2 + 40 steps are more than the 30 entries need.
    Step(40);
    EXPECT_EQ(contents.Get(27)->find("I wonder"), std::string::npos);
}

TEST_F(TutorialGuideTest, TheNearestMarkerIsAnnouncedOnceAndItsSoundOnlyTheFirstTime) {
    Marker({2, 0}, "Marker#tutorial 5");
    Marker({0, -3}, "Marker#tutorial 6");
    StartGuide();
    Wait(1);  // standing still: queued once, not every check
    // Marker 6 is two rows away from here, while marker 5 is five rows off and out of range. Back
    // at the origin, marker 5 at distance 2 beats marker 6 at distance 3.
    StandAt({0, -5});
    Wait(0.5f);
    StandAt({0, 0});
    Wait(0.5f);
    StandAt({12, 10});  // no marker within four cells
    Wait(0.5f);

    const auto& q = banner->messageQueue();
    // One entry for each change of the nearest marker: 5, 6, 5 again, then none.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].message, Hint(5));
    EXPECT_EQ(q[0].soundPos, Vec3(2, 0, 0));
    EXPECT_EQ(q[1].message, Hint(6));
    EXPECT_EQ(q[1].soundPos, Vec3(0, -3, 0));
    EXPECT_EQ(q[2].message, Hint(5));
    EXPECT_TRUE(NoSound(q[2].soundPos)) << "hint 5 again, silent";
    EXPECT_EQ(q[3].message, "") << "walking away ends the shown hint";
    for (const auto& m : q) {
        EXPECT_EQ(m.minShowSeconds, 0);
        EXPECT_EQ(m.maxShowSeconds, 3600);
        EXPECT_EQ(m.language, GlobalSettingsManager::instance().firstLanguage());
    }
    EXPECT_EQ(guide->lastIndex(), -1);
    EXPECT_TRUE(GlobalSettingsManager::instance().tutorialMode());
}

TEST_F(TutorialGuideTest, TiesGoToTheLowerRowThenTheLowerColumnAndTheRangeIsFourCells) {
    // Case by case: equal distance, lower row wins; equal distance, lower column wins; five cells
    // off is out of range and gives -1; (4, 4) still counts, as the range is measured per axis;
    // (3, 3) beats (-4, -4) although it is listed later.
    struct Case {
        std::vector<std::pair<Vec2Int, int>> markers;
        int expected;
    } cases[] = {
        {{{{0, 2}, 7}, {{0, -2}, 8}}, 8},
        {{{{2, 0}, 10}, {{-2, 0}, 9}}, 9},
        {{{{5, 0}, 11}, {{0, -5}, 12}}, -1},
        {{{{4, 4}, 13}}, 13},
        {{{{-4, -4}, 14}, {{3, 3}, 15}}, 15},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, over a square wider than the furthest marker,
        // sparing the player's own cell.
        for (int y = -6; y <= 6; ++y)
            for (int x = -6; x <= 6; ++x)
                if (Vec2Int(x, y) != Vec2Int(0, 0)) Put(0, {x, y}, "0");
        for (const auto& [cell, index] : c.markers) Marker(cell, "Marker#tutorial " + std::to_string(index));
        // A fresh guide starts without the last index of the previous case, and the immediate
        // destroy keeps two guides from sharing the banner.
        if (guide) engine::GameObject::DestroyImmediate(&guide->gameObject());
        StartGuide();
        EXPECT_EQ(guide->lastIndex(), c.expected) << "first marker index " << c.markers[0].second;
    }
}

TEST_F(TutorialGuideTest, ADoneMarkerShowsItsHintAndSwitchesTheStoredTutorialModeOff) {
    // Switched on first, so that finding it off afterwards can be put down to the marker.
    GlobalSettingsManager::instance().SetTutorialMode(true);
    Marker({1, 1}, "Pit#tutorial 21 done");
    StartGuide();
    ASSERT_EQ(banner->messageQueue().size(), 1u);
    EXPECT_EQ(banner->messageQueue()[0].message, Hint(21));
    EXPECT_FALSE(GlobalSettingsManager::instance().tutorialMode());
    // The fallback of 1 makes a missing entry fail: only a stored 0 passes.
    EXPECT_EQ(eng().prefs().GetInt(GlobalSettingsManager::kEnterTutorialModeTag, 1), 0);
}

}  // namespace
