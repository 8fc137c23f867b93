// A whole life against the local game peer playing tools/peers/life.json: born as a baby in its mother's arms,
// fed and carried, a tap to get down, growing up, picking a berry and eating it, a pet and a command to it, a
// notice, the shutdown notice and death. Everything the player does is pointer input on the drawn screen; the
// peer records the commands, which are compared at the end, and each stage of the HUD is kept as a screenshot
// under test-output/life/.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "engine/ui/Canvas.h"
#include "integration/GameSessionFixture.h"
#include "players/PlayerController.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/PlayerManager.h"
#include "players/hud/PetCommandsUIController.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/WorldViewer.h"

using namespace game;

namespace {

class LifeTest : public testsupport::GameSessionTest {
protected:
    LifeTest() : GameSessionTest("life") {}
    // Frames, with a short real pause each for the peer, until pred holds (false after about a minute).
    bool RunUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    std::vector<std::string> Commands() {
        auto all = ReceivedCommands();
        if (!all.empty()) all.erase(all.begin());  // the login
        return all;
    }
    bool Sent(const std::string& prefix) {
        for (auto& c : Commands())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    PlayerController* Self() {
        auto* players = PlayerManager::singleton();
        return players ? players->selfPlayer() : nullptr;
    }
    PlayerController* Player(int id) {
        auto* players = PlayerManager::singleton();
        return players ? players->GetRealPlayer(id) : nullptr;
    }
    bool HudActive(const std::string& path) {
        auto* o = Hud() ? Hud()->gameObject().FindChild(path) : nullptr;
        return o && o->activeInHierarchy();
    }
    // The screen point of a world cell as the world camera draws it.
    engine::Vec2 ScreenOfCell(engine::Vec2 world) {
        auto* viewer = GameController::singleton()->worldViewer();
        return viewer->camera()->WorldToScreen(world, engine::ui::Canvas::ScreenSize());
    }
    void TapCell(engine::Vec2 world) {
        const auto p = ScreenOfCell(world);
        input().Inject(engine::InputEvent::MouseDown(p));
        Step(2);
        input().Inject(engine::InputEvent::MouseUp(p));
        Step(2);
    }
    void DragCells(engine::Vec2 from, engine::Vec2 to) {
        const engine::Vec2 a = ScreenOfCell(from), b = ScreenOfCell(to);
        input().Inject(engine::InputEvent::MouseDown(a));
        Step();
        for (int i = 1; i <= 4; ++i) {
            input().Inject(engine::InputEvent::MouseMove(a + (b - a) * (i / 4.f)));
            Step();
        }
        input().Inject(engine::InputEvent::MouseUp(b));
        Step(2);
    }
};

TEST_F(LifeTest, ALifeFromBirthToDeathPlayedWithThePointer) {
    PlayScript(std::string(GAME_PEERS_DIR) + "/life.json", {"--server-id", "TGlmZQ==", "--lineage-id", "20"});

    // Born: a baby in the arms of its mother, hungry; the waiting panel has gone with the first frame mark.
    ASSERT_TRUE(RunUntil([&] { return Self() && Player(20) && Player(20)->heldPlayer() == Self(); })) << SceneName();
    EXPECT_EQ(Self()->playerId(), 10);
    EXPECT_LT(Self()->age(), 1);
    EXPECT_TRUE(Self()->isHeldByOther());
    ASSERT_TRUE(RunUntil([&] { return Self()->foodStore() == 1 && !HudActive("WaitingPanel"); }));
    Step(10);
    Shot("01-born");

    // Fed by the mother, then carried two cells east.
    ASSERT_TRUE(RunUntil([&] { return Self()->foodStore() == 4; }));
    Step(10);
    Shot("02-fed");
    ASSERT_TRUE(RunUntil([&] { return Player(20)->isLocalMoving(); }));
    Step(10);
    Shot("03-carried");
    ASSERT_TRUE(RunUntil([&] { return !Player(20)->isMoving() && Player(20)->GetGridPos(false) == engine::Vec2Int{2, 0}; }));
    EXPECT_EQ(Self()->GetGridPos(false).x, 2) << "the baby goes where its mother goes";

    // A tap while carried jumps out of the arms; the mother puts the baby down.
    TapCell({3, 1});
    ASSERT_TRUE(RunUntil([&] { return Sent("JUMP"); }));
    ASSERT_TRUE(RunUntil([&] { return !Self()->isHeldByOther(); }));
    ASSERT_TRUE(RunUntil([&] { return Player(20)->GetGridPos(false) == engine::Vec2Int{-2, 0} && !Player(20)->isMoving(); }));

    // Growing up: a child, then a young woman with a bigger stomach.
    ASSERT_TRUE(RunUntil([&] { return Self()->age() >= 6; }));
    Step(10);
    Shot("04-child");
    ASSERT_TRUE(RunUntil([&] { return Self()->age() >= 16 && Self()->foodCapacity() == 14; }));
    Step(10);
    Shot("05-grown");

    // Eating: a tap on the berry beside her picks it up; a drag from it onto herself eats it.
    TapCell({3, 0});
    ASSERT_TRUE(RunUntil([&] { return Sent("USE 3 0"); }));
    ASSERT_TRUE(RunUntil([&] { return Self()->heldObject() && Self()->heldObject()->id() == 31; }));
    Step(10);
    Shot("06-holding-berry");
    DragCells({3.2f, 0.2f}, {2, 0.5f});
    ASSERT_TRUE(RunUntil([&] { return Sent("SELF"); }));
    ASSERT_TRUE(RunUntil([&] { return Self()->foodStore() == 6 && !Self()->heldObject(); }));
    Step(10);
    Shot("07-ate");

    // A pet: its button opens the command list; "Follow" is sent with its speech.
    ASSERT_TRUE(RunUntil([&] { return Self()->companion() != nullptr && HudActive("ShowPetCommandsListButton"); }));
    Step(5);
    Click(Hud()->gameObject().FindChild("ShowPetCommandsListButton"));
    Step(5);
    auto* pets = Hud()->petCommandsController.get();
    ASSERT_TRUE(pets->ShowCommandList());
    Shot("08-pet-commands");
    Click(pets->buttonRoot->GetChild(0));
    ASSERT_TRUE(RunUntil([&] { return Sent("COMPANION_CMD"); }));

    // A notice, then the shutdown notice, each in the popup.
    ASSERT_TRUE(RunUntil([&] { return PopupText() == "A storm is coming to the east."; })) << PopupText();
    Step(20);
    Shot("09-notice");
    ASSERT_TRUE(RunUntil([&] { return PopupText() == GameUIController::SoftShutdownText(600); })) << PopupText();
    Step(20);
    Shot("10-shutdown-notice");

    // Death by hunger at 16: the death screen.
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "death"; }));
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::Hunger);
    EXPECT_NEAR(PlayerDeathInfoManager::instance().deathAge, 16, 0.01);
    Step(70);
    Shot("11-death");

    m_game->WaitExit(20);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"JUMP 0 0", "USE 3 0", "SELF 2 0 -1",
                                                    "COMPANION_CMD 7 2 " + std::string("RG9nLCBmb2xsb3ch")}));
    // The life is kept on this device.
    EXPECT_EQ(nlohmann::json::parse(eng().prefs().GetString("playedLifeKeys")),
              nlohmann::json::parse(R"([{"playerId":10,"serverId":"TGlmZQ==","lineageId":"20"}])"));
}

}  // namespace
