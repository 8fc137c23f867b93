// Presses on a drawn world, injected as mouse events: taps, drags and their thresholds, information on a held
// press and steering while walking, as the gesture handler and the click events hear them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameEventManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "players/GestureController.h"
#include "players/ICommandHandler.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "support/GameFixture.h"
#include "world/HighlightController.h"
#include "world/MapRecords.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::InputEvent;
using engine::Vec2;
using engine::Vec2Int;

namespace {

constexpr int kWoman = 19;

// The walks and uses the gestures ask for.
class Commands : public ICommandHandler {
public:
    // Commands as text in order of issue, added to until a test clears it.
    std::vector<std::string> said;
    static std::string Cell(Vec2Int c) { return std::to_string(c.x) + "," + std::to_string(c.y); }
    // Answers false throughout, so the gestures never see a command in flight.
    bool commandPending() const override { return false; }
    // The number at the end is the neighbour choice, 0 for a walk that ends on the cell.
    void PlayerMove(Vec2Int d, ENeighbourGrid n) override { said.push_back("move " + Cell(d) + " " + std::to_string(int(n))); }
    void PlayerLand() override {}
    void PlayerUse(ObjectController*, Vec2Int p) override { said.push_back("use " + Cell(p)); }
    void PlayerDrop(Vec2Int p, int) override { said.push_back("drop " + Cell(p)); }
    // Commands with an empty body leave no trace in said, so an expected list does not speak about
    // them.
    void PlayerSelf(int) override {}
    void PlayerGive(PlayerController*, Vec2Int) override {}
    void PlayerBaby(PlayerController*, Vec2Int) override {}
    void PlayerRemv(ContainerController*, Vec2Int p) override { said.push_back("remv " + Cell(p)); }
    void PlayerSRmv(int) override {}
    void PlayerKill(PlayerController*, Vec2Int) override {}
    void PlayerSay(const std::string& t) override { said.push_back("say " + t); }
    void PlayerNameSelf(const std::string&, const std::string&, const std::string&) override {}
    void PlayerNameChild(const std::string& g, const std::string& s) override { said.push_back("child " + g + " " + s); }
    void PlayerNameObject(ControlledObjectController*, const std::string&, const std::string&) override {}
    void PlayerCurse(int, const std::string&, int, int, BanishCause, bool) override {}
    void PlayerConsumeExtraBenefit(const std::string&, int) override {}
    void PlayerPlayCustomAnimation(const std::string&) override {}
    void PlayerCommandCompanion(ControlledObjectController*, int, const std::string&) override {}
    void PlayerFeedPet(ControlledObjectController*) override {}
    void PlayerUsePet(ControlledObjectController*) override {}
    void SwitchTarget(int, int, Vec2Int) override {}
};

// Builds a drawn world with a camera, because these tests start from mouse events in screen
// positions and check both the commands and the click events that come out.
class InteractionManagerTest : public testsupport::GameTest {
protected:
    // Components are created and linked first and get two frames before the session starts. Then
    // come the world, the self player and the camera tracking, followed by more frames, so that
    // presses are converted with the camera following the player.
    void SetUp() override {
        GameTest::SetUp();
        NewScene("game");
        engine::GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        world = BuildWorldScene();
        auto* holder = engine::GameObject::Create("Interaction");
        holder->AddComponent<InputController>();
        interaction = holder->AddComponent<InteractionManager>();
        auto* highlight = holder->AddComponent<HighlightController>();
        highlight->SetViewer(world.viewer);
        gestures = holder->AddComponent<GestureController>();
        gestures->SetWorldMap(world.map);
        interaction->SetViewer(world.viewer);
        interaction->SetHighlightContoller(highlight);
        interaction->SetGestureHandler(gestures);
        interaction->SetCommandHandler(&commands);
        Step(2);
        players->InitSession(false, true);
        // A 16 x 16 world around (0, 0) with a stone beside the self player.
        auto chunk = std::make_shared<MapChunkUpdate>();
        chunk->wdPosX = chunk->wdPosY = -8;
        chunk->chunkWidth = chunk->chunkHeight = 16;
        // Index 8 * 16 + 9 is row 8, column 9. Counted from the origin at -8 that is x = 1, y = 0,
        // the cell beside the self player.
        for (int i = 0; i < 256; ++i) chunk->chunkData += std::string(i ? " " : "") + (i == 8 * 16 + 9 ? "0:0:33" : "0:0:0");
        world.map->Commit(chunk);
        self = players->CreatePlayer(12, kWoman, world.map);
        auto s = std::make_shared<PlayerStatusUpdate>();
        s->id = 12;
        s->displayId = kWoman;
        s->age = 20;
        s->doneMoving = s->forced = true;
        s->lastSpeed = 3.75f;
        self->Execute(*s);
        world.viewer->SetTrackTarget(&self->gameObject(), false);
        // The flag separates the two meanings of a click on an object: a short click is logged as
        // "tap" and one that shows information as "info", followed by the object's id.
        subs.push_back(interaction->objectClickedEvent.Subscribe([this](ObjectController* o, bool shortClick, const TileChangeLog*) {
            clicks.push_back(std::string(shortClick ? "tap " : "info ") + std::to_string(o->id()));
        }));
        subs.push_back(interaction->emptyClickedEvent.Subscribe(
            [this](const TileChangeLog*, bool) { clicks.push_back("empty"); }));
        subs.push_back(interaction->worldMapClickedEvent.Subscribe([this] { ++downs; }));
        Step(5);
        ASSERT_NE(world.map->GetObject(1, 0), nullptr);
    }
    void TearDown() override {
        // The camera level lives in a shared settings instance, so it is put back to 0 or it would
        // change the drag threshold of the tests after this one.
        GlobalSettingsManager::instance().SetCameraSizeLevel(0);
        GameTest::TearDown();
    }
    Vec2 Screen(Vec2 world) {
        // The parameter hides the member of the same name, hence this->world for the scene.
        return this->world.viewer->camera()->WorldToScreen(world, engine::ui::Canvas::ScreenSize());
    }
    void Inject(InputEvent e) { engine::Input::Get().Inject(e); }
    // Down at a, moved to b over a few frames, up at b.
    void Press(Vec2 a, Vec2 b, int holdFrames = 2) {
        // Both ends are converted once at the start, so the finger's screen path stays fixed even
        // if the camera moves during the press.
        const Vec2 sa = Screen(a), sb = Screen(b);
        Inject(InputEvent::MouseDown(sa));
        Step();
        for (int i = 1; i <= holdFrames; ++i) {
            // Moves in equal parts and ends exactly on b; with two frames it goes halfway, then
            // all the way. When both ends are equal no move is injected, so a held press is truly
            // still.
            if (!(sa == sb)) Inject(InputEvent::MouseMove(sa + (sb - sa) * (float(i) / float(holdFrames))));
            Step();
        }
        Inject(InputEvent::MouseUp(sb));
        Step(2);
    }

    PlayerManager* players = nullptr;
    WorldSceneObjects world;
    InteractionManager* interaction = nullptr;
    GestureController* gestures = nullptr;
    PlayerController* self = nullptr;
    Commands commands;
    std::vector<engine::Subscription> subs;
    std::vector<std::string> clicks;
    int downs = 0;
};

// The presses run from x = 0.9 to at most 1.2 and so stay over cell (1,0). The distance alone
// decides between tap and drag.
TEST_F(InteractionManagerTest, AMoveUpToTheDragThresholdIsATapBeyondItADrag) {
    struct Case {
        int cameraLevel;
        float moved;
        std::vector<std::string> said;
    };
    // The threshold is 0.25 world units times 0.8, 1 or 1.33 by camera size level.
    const Case cases[] = {
        {0, 0.2f, {"use 1,0"}},
        {0, 0.3f, {"move 1,0 0"}},  // a drag onto the cell (nothing is held)
        {1, 0.3f, {"use 1,0"}},     // 0.333 at level 1
        {-1, 0.22f, {"move 1,0 0"}},  // 0.2 at level -1
    };
    for (const auto& c : cases) {
        GlobalSettingsManager::instance().SetCameraSizeLevel(c.cameraLevel);
        // Lets the new camera level take effect before Press converts world positions to the
        // screen.
        Step(2);
        commands.said.clear();
        clicks.clear();
        Press({0.9f, 0.1f}, {0.9f + c.moved, 0.1f});
        EXPECT_EQ(commands.said, c.said) << c.cameraLevel << " " << c.moved;
        // The first letter of the expected command tells the rows apart: "use" is a tap and must
        // bring one click event, "move" is a drag and must bring none.
        EXPECT_EQ(clicks, (c.said[0][0] == 'u' ? std::vector<std::string>{"tap 33"} : std::vector<std::string>{}))
            << "click events come with taps only";
    }
    // One event for each of the four presses, whether it became a tap or a drag.
    EXPECT_EQ(downs, 4);
}

TEST_F(InteractionManagerTest, APressHeldStillShowsInformationAndItsReleaseDoesNothing) {
    // The same spot as a tap that would use the stone, held for 21 frames at 60 a second.
    Press({1, 0.1f}, {1, 0.1f}, 21);  // 0.35 s
    EXPECT_EQ(clicks, (std::vector<std::string>{"info 33"}));
    // The information took the press over, so its release must not use the stone as well.
    EXPECT_TRUE(commands.said.empty());
    EXPECT_EQ(interaction->objInfoDisplayState(), EObjectInfoDisplay::NormalObjectDisplayed);
    // On empty ground the information is "nothing here" and the release still walks there.
    clicks.clear();
    Press({-2, -2}, {-2, -2}, 21);
    EXPECT_EQ(clicks, (std::vector<std::string>{"empty"}));
    EXPECT_EQ(commands.said, (std::vector<std::string>{"move -2,-2 0"}));
    // Unlike the press on the stone, this one still ends in a command, and the long hold also
    // changes how the walk goes on.
    EXPECT_TRUE(interaction->autoNaving()) << "a long press arms road following";
}

TEST_F(InteractionManagerTest, APressAheadOfTheWalkingPlayerSteersIt) {
    // The path leads west along y = 0 while the finger goes down at y = 3 straight above the
    // player, so a steering target is easy to tell from the path.
    self->SetPathToDest({{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}, {-6, 0}});
    ASSERT_TRUE(self->isLocalMoving());
    const Vec2 start{self->position().x, 3};
    Inject(InputEvent::MouseDown(Screen(start)));
    Step(6);  // 0.1 s: not yet steering
    EXPECT_TRUE(commands.said.empty());
    // Together with the six frames before, the press is now 18 frames or 0.3 s old, and it must
    // have produced exactly one target rather than one per frame.
    Step(12);  // beyond 0.2 s: one target 4 units toward the finger
    ASSERT_EQ(commands.said.size(), 1u);
    EXPECT_EQ(commands.said[0].rfind("move ", 0), 0u);
    const Vec2Int first = interaction->farGrid();
    // The finger is about 3 units above the player and the target lies 4 units that way, beyond
    // the finger. The check leaves room for rounding and for the player's own movement.
    EXPECT_GE(first.y, 3);
    // Moving the finger more than a unit re-aims, at most once every 0.5 s.
    Inject(InputEvent::MouseMove(Screen({start.x + 3, start.y})));
    Step();
    EXPECT_EQ(commands.said.size(), 1u) << "within 0.5 s of the last target";
    // Thirty frames are the missing 0.5 s, so re-aiming is allowed again.
    Step(30);
    Inject(InputEvent::MouseMove(Screen({start.x + 5, start.y})));
    Step();
    // Two finger moves have been made since the first target, and together they add one command.
    EXPECT_EQ(commands.said.size(), 2u);
    // The release walks to the cell under the finger.
    Inject(InputEvent::MouseUp(Screen({start.x + 5, start.y})));
    Step(2);
    ASSERT_EQ(commands.said.size(), 3u);
    const Vec2 release{start.x + 5, start.y};
    // The expected cell is the nearest whole position, computed as nearbyint does it; the final 0
    // means the walk ends on the cell.
    EXPECT_EQ(commands.said[2], "move " + Commands::Cell({int(std::nearbyint(release.x)), int(std::nearbyint(release.y))}) + " 0");
}

TEST_F(InteractionManagerTest, TextsGoOutAsBase64OfTheirUtf8) {
    // The accented letter takes two bytes, so the text is six bytes long and becomes eight Base64
    // characters without padding. Encoding anything other than UTF-8 bytes would change the
    // result.
    interaction->TypeText("h\xc3\xa9llo");
    interaction->NameChild("Ann", "");
    EXPECT_EQ(commands.said, (std::vector<std::string>{"say aMOpbGxv", "child QW5u "}));
    // The limit depends on the speaker's age, which SetUp gave as 20.
    EXPECT_EQ(interaction->currentTextLengthLimit(), PlayerController::GetSpeechTextLengthLimit(20));
}

}  // namespace
