// The whole intro lesson played headless, from the black screen to the lobby: the scene "localTutorial" is
// loaded as the lobby loads it, and for each of the 49 guided steps the autopilot waits until the step listens,
// first tries a wrong gesture where the step has a target (nothing may change), then gives the awaited one
// through the tutorial's gesture relay (the eat button and the naming through the HUD's own buttons and
// keyboard). What the world shows after each step is checked, and a picture of each stage of the lesson
// is kept in the build's test-output/tutorial folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/GridMath.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "players/hud/GameUIController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/TutorialScene.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/GestureEvents.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "tutorial/lessons/IntroTutorialLesson.h"
#include "world/ObjectController.h"
#include "engine/Graphics.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::Vec2Int;

namespace {

enum class Gesture { Tap, TapObject, Grid, Self, EatButton, DragTo, Down, Up, TapPlayer, NameChild };

struct LessonStep {
    int row;
    Gesture gesture;
    Vec2Int cell;    // the target's cell (the release cell of a drop)
    int targetId;    // the object expected on it (0: none to check)
    int holdsAfter;  // what the player holds once the step is done (-1: not checked)
    std::optional<std::pair<Vec2Int, std::string>> cellAfter;  // a cell's content once done
    const char* stage = nullptr;                               // a picture when the step starts waiting
};

std::pair<Vec2Int, std::string> At(Vec2Int c, std::string text) { return {c, std::move(text)}; }

// The 49 waits of the lesson in order, with the world the lesson's rule tables leave.
const LessonStep kSteps[] = {
    {7, Gesture::Tap, {-2, -1}, 712, 712, {}, "01-coat"},
    {7, Gesture::Self, {}, 0, 0, {}},
    {9, Gesture::Grid, {-3, 1}, 0, 0, {}},
    {11, Gesture::Tap, {-2, 1}, 30, 31, At({-2, 1}, "30"), "02-berry"},
    {12, Gesture::Self, {}, 0, 0, {}},
    {14, Gesture::Tap, {-1, -1}, 805, 808, At({-1, -1}, "0")},
    {15, Gesture::EatButton, {}, 0, 0, {}, "03-eat-button"},
    {17, Gesture::Tap, {-1, -2}, 33, 33, {}},
    {18, Gesture::DragTo, {1, -2}, 32, 34, At({1, -2}, "32"), "04-rock"},
    {19, Gesture::DragTo, {2, -1}, 121, 34, At({2, -1}, "123")},
    {20, Gesture::DragTo, {2, 0}, 121, 34, At({2, 0}, "123")},
    {21, Gesture::Down, {0, -1}, 0, 0, At({0, -1}, "34")},
    {22, Gesture::Tap, {2, -1}, 123, 124, At({2, -1}, "122")},
    {23, Gesture::DragTo, {2, 0}, 123, 0, At({2, 0}, "1927"), "05-basket"},
    {26, Gesture::Tap, {0, -1}, 34, 34, {}},
    {27, Gesture::DragTo, {2, 0}, 1927, 0, At({2, 0}, "1927,34")},
    {29, Gesture::Up, {2, 0}, 1927, 292, At({2, 0}, "122")},
    {30, Gesture::Grid, {6, -2}, 0, 292, {}, "06-trip"},
    {31, Gesture::Grid, {8, -4}, 0, 292, {}},
    {33, Gesture::Down, {4, -6}, 0, 0, At({4, -6}, "292,34")},
    {34, Gesture::Tap, {6, -7}, 2142, 2143, {}, "07-jungle"},
    {35, Gesture::DragTo, {4, -6}, 292, 0, At({4, -6}, "292,34,2143")},
    {36, Gesture::Tap, {9, -7}, 763, 768, At({9, -7}, "761"), "08-desert"},
    {37, Gesture::Self, {}, 0, 0, {}},
    {38, Gesture::TapObject, {4, -6}, 292, 2143, At({4, -6}, "292,34")},
    {39, Gesture::TapObject, {4, -6}, 292, 34, At({4, -6}, "292,2143")},
    {40, Gesture::Grid, {7, -5}, 0, 34, {}},
    {41, Gesture::DragTo, {6, -5}, 804, 34, At({6, -5}, "806"), "09-burdock"},
    {42, Gesture::Down, {7, -6}, 0, 0, At({7, -6}, "34")},
    {43, Gesture::Tap, {6, -5}, 806, 807, At({6, -5}, "0")},
    {44, Gesture::Self, {}, 0, 0, {}},
    {45, Gesture::Tap, {4, -7}, 36, 395, At({4, -7}, "404"), "10-carrot"},
    {47, Gesture::DragTo, {4, -6}, 292, 0, At({4, -6}, "292,2143,395")},
    {48, Gesture::Tap, {7, -6}, 34, 34, {}},
    {49, Gesture::DragTo, {4, -7}, 404, 34, At({4, -7}, "39")},
    {50, Gesture::Down, {5, -8}, 0, 0, At({5, -8}, "34")},
    {51, Gesture::Tap, {4, -7}, 39, 40, {}},
    {52, Gesture::Self, {}, 0, 0, {}},
    {54, Gesture::Up, {4, -6}, 292, 292, {}, "11-basket-again"},
    {55, Gesture::Grid, {6, -3}, 0, 292, {}},
    {56, Gesture::Grid, {3, 0}, 0, 292, {}},
    {57, Gesture::Grid, {0, 0}, 0, 292, {}, "12-camp"},
    {58, Gesture::Down, {0, -1}, 0, 0, At({0, -1}, "292,2143,395")},
    {59, Gesture::TapObject, {0, -1}, 292, 395, At({0, -1}, "292,2143")},
    {60, Gesture::DragTo, {-5, 0}, 213, 0, At({-5, 0}, "396"), "13-planting"},
    {61, Gesture::Tap, {-5, 1}, 382, 382, {}},
    {62, Gesture::DragTo, {-5, 0}, 396, -1, {}},  // checked before the time skip changes the world
    {71, Gesture::TapPlayer, {}, 0, -4, {}, "15-baby"},
    {72, Gesture::NameChild, {}, 0, -4, {}, "16-naming"},
};

// Played twice: once through the gesture relay, once by mouse presses on the drawn world as a player makes them.
enum class Driver { Gestures, Mouse };

class IntroLessonAutopilot : public testsupport::GameTest, public testing::WithParamInterface<Driver> {
protected:
    engine::EngineConfig Config() override {
        // Pictures from the gesture run; the mouse run needs only the camera's view of the screen.
        if (GetParam() == Driver::Gestures) return testsupport::RenderConfig(960, 540);
        auto c = engine::EngineConfig::Test();
        c.width = 960;
        c.height = 540;
        return c;
    }
    bool mouse() const { return GetParam() == Driver::Mouse; }
    void SetUp() override {
        testsupport::GameTest::SetUp();
        auto& scenes = eng().scenes();
        scenes.Register(kLocalTutorialScene, BuildLocalTutorialScene);
        scenes.Register(IntroTutorialLesson::kLobbyScene, [this](engine::Scene&) { lobbyLoaded = true; });
        // The user's settings before the tutorial.
        auto& settings = GlobalSettingsManager::instance();
        settings.SetOrientationMode(0);
        settings.SetCameraSizeLevel(2);
        settings.SetTutorialMode(true);
        ASSERT_TRUE(scenes.LoadSceneNow(kLocalTutorialScene));
        Step();  // the entry object wires the scene when it starts
        replay = eng().FindObjectOfType<ReplayController>(true);
        ASSERT_NE(replay, nullptr);
        events = replay->gestureEvents();
        commands = replay->commandEvents();
        ASSERT_NE(events, nullptr);
        ASSERT_NE(commands, nullptr);
        players = eng().FindObjectOfType<PlayerManager>(true);
        canvas = eng().FindObjectOfType<LocalTutorialCanvas>(true);
    }

    // Whether the step's event has its listener.
    bool Listening(Gesture g) const {
        switch (g) {
            case Gesture::Tap: return !events->OnTapObject.empty() && !events->OnTapGrid.empty();
            case Gesture::TapObject: return !events->OnTapObject.empty();
            case Gesture::Grid: return !events->OnTapGrid.empty() && events->OnTapObject.empty();
            case Gesture::Self:
            case Gesture::EatButton: return !events->OnDragSelf.empty();
            case Gesture::DragTo: return !events->OnDragToObject.empty();
            case Gesture::Down: return !events->OnDragDown.empty();
            case Gesture::Up: return !events->OnDragUp.empty();
            case Gesture::TapPlayer: return !events->OnTapPlayer.empty();
            case Gesture::NameChild: return !commands->OnNameChild.empty();
        }
        return false;
    }
    // Runs frames until the step listens: two minutes of frame time at most.
    bool RunUntilListening(Gesture g) { return eng().StepUntil([&] { return Listening(g); }, 120 * 60); }

    WorldMap* map() const { return replay->map(); }
    PlayerController* self() const { return players->selfPlayer(); }
    std::string CellText(Vec2Int c) const {
        const ObjectController* o = map()->GetObject(c.x, c.y);
        return o ? ChangeProducer::RebuildContentState(*o) : "0";
    }
    // Some object on the map other than the given one.
    ObjectController* OtherObject(const ObjectController* not_this) const {
        for (int y = -15; y < 15; ++y)
            for (int x = -16; x < 16; ++x)
                if (ObjectController* o = map()->GetObject(x, y); o && o != not_this) return o;
        return nullptr;
    }
    void Shot(const std::string& name) {
        if (mouse()) return;
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "tutorial";
        std::filesystem::create_directories(dir);
        Step(2);
        ASSERT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }

    // A wrong gesture of the awaited kind: the step keeps waiting and the world stays as it is.
    void TryWrong(const LessonStep& s, ObjectController* target) {
        ICommandHandler& cmd = *commands;
        const std::string before = s.targetId ? CellText(s.cell) : "";
        const int held = self()->holdingId();
        switch (s.gesture) {
            case Gesture::Tap:
            case Gesture::TapObject: events->TapOn(OtherObject(target), cmd); break;
            case Gesture::Grid: events->TapOn(Vec2Int{s.cell.x + 1, s.cell.y}, cmd); break;
            case Gesture::DragTo: events->DragTo(OtherObject(target), cmd); break;
            case Gesture::Down: events->DragDown(Vec2Int{s.cell.x, s.cell.y + 1}, cmd); break;
            case Gesture::Up: events->DragUp(OtherObject(target), cmd); break;
            case Gesture::TapPlayer: events->TapOn(self(), cmd); break;
            default: return;  // eating and naming have no target
        }
        Step(10);
        EXPECT_TRUE(Listening(s.gesture)) << "a wrong gesture ended the step";
        EXPECT_EQ(self()->holdingId(), held);
        if (s.targetId) {
            EXPECT_EQ(CellText(s.cell), before);
        }
    }

    engine::Vec2 ScreenOf(engine::Vec2 world) const {
        return replay->viewer()->camera()->WorldToScreen(world, engine::ui::Canvas::ScreenSize());
    }
    engine::Vec2 World(Vec2Int c, float up = 0) const { return {float(c.x), float(c.y) + up}; }
    engine::Vec2 SelfAt(float up = 0) const {
        const engine::Vec3 p = self()->gameObject().position();
        return {p.x, p.y + up};
    }
    // Down at a, moved to b over a few frames, up at b: a short press, as a quick tap or swipe of the mouse.
    void Press(engine::Vec2 a, engine::Vec2 b) {
        using engine::InputEvent;
        auto& input = engine::Input::Get();
        const engine::Vec2 sa = ScreenOf(a), sb = ScreenOf(b);
        input.Inject(InputEvent::MouseDown(sa));
        Step();
        for (int i = 1; i <= 3; ++i) {
            if (!(sa == sb)) input.Inject(InputEvent::MouseMove(sa + (sb - sa) * (float(i) / 3.f)));
            Step();
        }
        input.Inject(InputEvent::MouseUp(sb));
        Step();
    }
    void Tap(engine::Vec2 at) { Press(at, at); }

    // The awaited gesture made with the mouse on the drawn world.
    void GiveByMouse(const LessonStep& s, ObjectController* target) {
        // As a person would: after the mother's line, once she has walked out of the way.
        Step(30);
        for (int i = 0; i < 600; i += 10) {
            const PlayerController* mother = players->GetRealPlayer(1);
            if (!mother) break;
            const engine::Vec3 before = mother->gameObject().position();
            Step(10);
            const engine::Vec3 after = mother->gameObject().position();
            if (before.x == after.x && before.y == after.y) break;
        }
        const engine::Vec2 self0 = SelfAt(0.4f);
        switch (s.gesture) {
            case Gesture::Tap:
            case Gesture::TapObject: Tap(World(s.cell, 0.3f)); break;
            case Gesture::Grid: {
                // Low in the cell, away from the plants reaching over it from above and from the mother's side.
                const PlayerController* mother = players->GetRealPlayer(1);
                const bool motherRight = mother && mother->gameObject().position().x > float(s.cell.x);
                Tap({s.cell.x + (motherRight ? -0.35f : 0.35f), s.cell.y - 0.35f});
                break;
            }
            case Gesture::Self: Press({self0.x + 1.5f, self0.y}, self0); break;
            case Gesture::DragTo: Press(self0, World(s.cell, 0.3f)); break;
            case Gesture::Down: Press(World(s.cell, 0.6f), World(s.cell, 0.f)); break;
            case Gesture::Up: Press(World(s.cell, 0.2f), World(s.cell, 1.5f)); break;
            case Gesture::TapPlayer: {
                const engine::Vec3 b = baby()->gameObject().position();
                Tap({b.x, b.y + 0.15f});
                break;
            }
            default: Give(s, target, /*byHud=*/true); break;
        }
    }

    void Give(const LessonStep& s, ObjectController* target, bool byHud = false) {
        if (mouse() && !byHud) {
            GiveByMouse(s, target);
            return;
        }
        ICommandHandler& cmd = *commands;
        switch (s.gesture) {
            case Gesture::Tap:
                // Every other tap step is answered on the object's cell, which counts the same.
                if (&s - kSteps < 2 || (&s - kSteps) % 2)
                    events->TapOn(target, cmd);
                else
                    events->TapOn(s.cell, cmd);
                break;
            case Gesture::TapObject: events->TapOn(target, cmd); break;
            case Gesture::Grid: events->TapOn(s.cell, cmd); break;
            case Gesture::Self: events->DragSelf(cmd); break;
            case Gesture::EatButton: {
                // The HUD shows the eat button for the held food, and it pulses until pressed.
                engine::ui::Button* eat = replay->gameUI()->objectInfo().eatButton.get();
                auto* bump = eat->gameObject().GetComponent<engine::Animator>();
                ASSERT_TRUE(eat->gameObject().activeInHierarchy());
                ASSERT_NE(bump, nullptr);
                EXPECT_TRUE(bump->GetBool(kEatButtonBump));
                eat->Press();
                EXPECT_FALSE(bump->GetBool(kEatButtonBump));
                break;
            }
            case Gesture::DragTo: events->DragTo(target, cmd); break;
            case Gesture::Down: events->DragDown(s.cell, cmd); break;
            case Gesture::Up: events->DragUp(target, cmd); break;
            case Gesture::TapPlayer: events->TapOn(baby(), cmd); break;
            case Gesture::NameChild: {
                // The HUD offers the naming of the carried baby: its name button, then the keyboard.
                engine::ui::Button* name = replay->gameUI()->naming().nameButton.get();
                ASSERT_TRUE(name->gameObject().activeInHierarchy());
                name->Press();
                Step();
                auto keyboard = engine::ui::TouchScreenKeyboard::Current();
                ASSERT_NE(keyboard, nullptr);
                keyboard->text = "Anna";
                keyboard->Finish(engine::ui::TouchScreenKeyboard::Status::Done);
                break;
            }
        }
    }
    PlayerController* baby() const { return players->GetRealPlayer(4); }

    ReplayController* replay = nullptr;
    GestureEvents* events = nullptr;
    CommandEvents* commands = nullptr;
    PlayerManager* players = nullptr;
    LocalTutorialCanvas* canvas = nullptr;
    bool lobbyLoaded = false;
};

TEST_P(IntroLessonAutopilot, PlaysFromTheBlackScreenToTheLobbyAndStoresThatTheTutorialWasPlayed) {
    // The set-up: a black screen at once, the named player at (-3, 0).
    ASSERT_TRUE(eng().StepUntil([&] { return self() != nullptr; }, 60));
    EXPECT_FLOAT_EQ(canvas->blackscreen->color.a, 1.f);
    EXPECT_EQ(GlobalSettingsManager::instance().storedCameraSizeLevel(), 1);
    Shot("00-black");
    ASSERT_TRUE(eng().StepUntil([&] { return players->GetRealPlayer(1) != nullptr; }, 120));
    EXPECT_TRUE(eng().StepUntil([&] { return self()->displayName() == "Eve Maria"; }, 60));
    EXPECT_EQ(self()->playerId(), 5);

    const LessonStep* previous = nullptr;
    for (const LessonStep& s : kSteps) {
        const int index = int(&s - kSteps) + 1;
        SCOPED_TRACE(testing::Message() << "step " << index << " (row " << s.row << ")");
        ASSERT_TRUE(RunUntilListening(s.gesture))
            << "the lesson stopped before this step; the player stands at "
            << Utilities::Vector::From3To2Int(self()->gameObject().position()).x << ","
            << Utilities::Vector::From3To2Int(self()->gameObject().position()).y << " holding " << self()->holdingId()
            << "; listening: grid " << events->OnTapGrid.listenerCount() << " object " << events->OnTapObject.listenerCount();
        // What the step before it left, now that the lesson has gone on.
        if (previous) {
            if (previous->holdsAfter != -1) {
                EXPECT_EQ(self()->holdingId(), previous->holdsAfter) << "held after";
            }
            if (previous->cellAfter) {
                EXPECT_EQ(CellText(previous->cellAfter->first), previous->cellAfter->second) << "cell after";
            }
        }
        switch (s.row) {
            case 11: EXPECT_EQ(self()->foodStore(), 4) << "food 4 before the first meal"; break;
            case 12: EXPECT_NEAR(self()->age(), 14, 0.1) << "14 from the first action on"; break;
            case 71:
                // After the time skip: the mother gone, the husband named, the carrots grown, the player 22.
                EXPECT_EQ(players->GetRealPlayer(1), nullptr);
                ASSERT_NE(players->GetRealPlayer(3), nullptr);
                EXPECT_EQ(players->GetRealPlayer(3)->displayName(), "Brannoc Quillet");
                EXPECT_EQ(CellText({-5, 0}), "400");
                EXPECT_NEAR(self()->age(), 22, 0.05);
                ASSERT_NE(baby(), nullptr);
                ASSERT_NE(baby()->ancestorIds(), nullptr);
                EXPECT_EQ(*baby()->ancestorIds(), (std::vector<int>{5, 1}));
                break;
            default: break;
        }
        ObjectController* target = nullptr;
        if (s.targetId) {
            target = map()->GetObject(s.cell.x, s.cell.y);
            ASSERT_NE(target, nullptr);
            ASSERT_EQ(target->id(), s.targetId);
        }
        if (s.stage) Shot(s.stage);
        TryWrong(s, target);
        Give(s, target);
        if (s.row == 62) {
            // The watered carrots and the clay bowl, before the time skip changes the world.
            EXPECT_TRUE(eng().StepUntil(
                [&] { return CellText({-5, 0}) == "399" && self()->holdingId() == 235; }, 3 * 60));
            // The time skip: the world goes black behind the player's figure, which stays in front.
            ASSERT_TRUE(eng().StepUntil(
                [&] {
                    auto* black = canvas->worldBlack();
                    return canvas->sortingLayerName == "Objects" && black && black->color().a >= 0.99f;
                },
                10 * 60));
            if (!mouse()) {
                Shot("14-time-skip");
                int blackAt = -1, figureAt = -1, i = 0;
                for (const auto& d : eng().renderer()->lastFrameDraws()) {
                    if (d.what.find("WorldBlackScreen") != std::string::npos) blackAt = i;
                    if (d.what.find("person_asian_f") != std::string::npos) figureAt = i;
                    ++i;
                }
                EXPECT_GE(blackAt, 0);
                EXPECT_GT(figureAt, blackAt) << "the player's figure is drawn over the black";
            }
        }
        previous = &s;
    }

    // The baby carries the typed name; the husband's closing lines, the fade and the hand-over to the lobby.
    ASSERT_TRUE(eng().StepUntil([&] { return baby()->givenName() == "Anna"; }, 5 * 60));
    EXPECT_EQ(self()->holdingId(), -4);
    ASSERT_TRUE(eng().StepUntil([&] { return lobbyLoaded; }, 60 * 60));
    auto& prefs = eng().prefs();
    EXPECT_EQ(prefs.GetInt(GlobalSettingsManager::kEnterTutorialModeTag, -1), 0);
    EXPECT_EQ(prefs.GetInt(GlobalSettingsManager::kCameraSizeLevelTag, -1), 1);
    EXPECT_EQ(prefs.GetInt(GlobalSettingsManager::kOrientationModeTag, -1), 0);
    EXPECT_FALSE(GlobalSettingsManager::instance().tutorialMode());
}

INSTANTIATE_TEST_SUITE_P(Drivers, IntroLessonAutopilot, testing::Values(Driver::Gestures, Driver::Mouse),
                         [](const testing::TestParamInfo<Driver>& i) {
                             return i.param == Driver::Gestures ? "Gestures" : "Mouse";
                         });

}  // namespace
