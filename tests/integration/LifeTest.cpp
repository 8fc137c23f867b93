// A whole life against the local game peer playing tools/peers/life.json: born as a baby in its mother's arms,
// fed and carried, a tap to get down, growing up, picking a berry and eating it, speaking, naming a pet and
// commanding it, picking up and naming a daughter, a vote to banish a stranger, notices, the shutdown notice and
// death. Everything the player does is pointer and key input on the drawn screen; the peer records the commands,
// which are compared at the end, and each stage of the HUD is kept as a screenshot under test-output/life/.
// The client's clock is stepped while the peer pauses in real seconds: the peer goes on from one notice to the
// next (and to the death) only when the test has seen the last one in the popup, so that a notice still queued
// behind another on a slow machine is not cut off by the death.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "engine/ui/Canvas.h"
#include "integration/GameSessionFixture.h"
#include "players/PlayerController.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/CursePlayerUIController.h"
#include "players/hud/PetCommandsUIController.h"
#include "engine/Base64.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/WorldViewer.h"

using namespace game;

namespace {

class LifeTest : public testsupport::GameSessionTest {
protected:
    LifeTest() : GameSessionTest("life") {}
    // Frames, each followed by a look at the notice popup: every text it showed is kept, so that a notice shown
    // and gone while the test stepped on or took a picture on a busy machine is still seen.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            GameSessionTest::Step();
            const std::string text = PopupText();
            if (!text.empty() && (m_popupTexts.empty() || m_popupTexts.back() != text)) m_popupTexts.push_back(text);
        }
    }
    bool PopupShowed(const std::string& text) {
        return PopupText() == text || std::find(m_popupTexts.begin(), m_popupTexts.end(), text) != m_popupTexts.end();
    }
    std::string PopupTexts() const {
        std::string all;
        for (const auto& t : m_popupTexts) all += "\"" + t + "\" ";
        return all;
    }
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
    // Ends the peer's pause that waits for this signal.
    void Signal(const std::string& name) { std::ofstream(m_dir.File(name)) << name << "\n"; }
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
        auto* viewer = eng().FindObjectOfType<WorldViewer>(true);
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

    std::vector<std::string> m_popupTexts;
};

TEST_F(LifeTest, ALifeFromBirthToDeathPlayedWithThePointer) {
    PlayScript(std::string(GAME_PEERS_DIR) + "/life.json",
               {"--server-id", "TGlmZQ==", "--lineage-id", "20", "--signals", m_dir.path()});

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

    // Speaking: the keyboard button, a line typed and Return; the server repeats it above her head.
    Click(&Hud()->naming().keyboardButton->gameObject());
    ASSERT_TRUE(RunUntil([&] { return Hud()->naming().currentKeyboard() != nullptr; }));
    Type("hello mother");
    Step(5);
    Shot("08-typing");
    Key(engine::Key::Return);
    ASSERT_TRUE(RunUntil([&] { return Sent("SAY"); }));
    auto* speeches = Hud()->speech().playerSpeechesController.get();
    ASSERT_TRUE(RunUntil([&] { return speeches->GetPanel("10") && speeches->GetPanel("10")->shownText() == "hello mother"; }));
    Step(10);
    Shot("09-speaking");

    // A pet arrives unnamed: the naming keyboard opens at once; then its button opens the command list and
    // "Follow" is sent with its speech.
    ASSERT_TRUE(RunUntil([&] { return Self()->companion() != nullptr && Hud()->naming().currentKeyboard() != nullptr; }));
    Type("Rex");
    Step(5);
    Shot("10-naming-the-pet");
    Key(engine::Key::Return);
    ASSERT_TRUE(RunUntil([&] { return Sent("NAMEOBJECT 7"); }));
    ASSERT_TRUE(RunUntil([&] { return Self()->companion()->Name == "Rex" && HudActive("ShowPetCommandsListButton"); }));
    Click(Hud()->gameObject().FindChild("ShowPetCommandsListButton"));
    Step(5);
    auto* pets = Hud()->companion().petCommandsController.get();
    ASSERT_TRUE(pets->ShowCommandList());
    Shot("11-pet-commands");
    Click(pets->buttonRoot->GetChild(0));
    ASSERT_TRUE(RunUntil([&] { return Sent("COMPANION_CMD"); }));

    // Her daughter is born beside her: a tap picks her up, the name button offers the naming.
    ASSERT_TRUE(RunUntil([&] { return Player(30) != nullptr && !Player(30)->isMoving(); }));
    Step(5);
    TapCell({3, 0.2f});
    ASSERT_TRUE(RunUntil([&] { return Sent("BABY 3 0 30"); }));
    ASSERT_TRUE(RunUntil([&] { return Self()->heldPlayer() == Player(30) && Hud()->naming().nameButton->gameObject().activeInHierarchy(); }));
    Click(&Hud()->naming().nameButton->gameObject());
    ASSERT_TRUE(RunUntil([&] { return Hud()->naming().currentKeyboard() != nullptr; }));
    Type("Ada");
    Step(5);
    Shot("12-naming-the-daughter");
    Key(engine::Key::Return);
    ASSERT_TRUE(RunUntil([&] { return Sent("NAMECHILD"); }));
    ASSERT_TRUE(RunUntil([&] { return !Self()->heldPlayer() && Player(30)->hasName(); }));

    // A vote: with a token, the pointer held on a stranger describes him and shows the vote button; its dialog's
    // OK votes to banish him, and the server's notice confirms it.
    ASSERT_TRUE(RunUntil([&] { return Player(40) != nullptr && Hud()->vote().curseTokens() == 1 && !Player(40)->isMoving(); }));
    Step(5);
    const auto stranger = ScreenOfCell({0, 2.4f});
    input().Inject(engine::InputEvent::MouseDown(stranger));
    for (int i = 0; i < 40; ++i) Step();
    input().Inject(engine::InputEvent::MouseUp(stranger));
    Step(2);
    ASSERT_TRUE(RunUntil([&] { return Hud()->vote().curseButton->gameObject().activeInHierarchy(); })) << Hud()->objectInfo().descriptionText();
    Click(&Hud()->vote().curseButton->gameObject());
    Step(5);
    auto* dialog = Hud()->vote().cursePlayerController();
    ASSERT_TRUE(dialog && dialog->shown());
    Shot("13-vote");
    Click(&dialog->okButton->gameObject());
    ASSERT_TRUE(RunUntil([&] { return Sent("CURSEPLAYER 40"); }));
    ASSERT_TRUE(RunUntil([&] { return PopupShowed("You have voted to banish the player"); })) << PopupTexts();
    Signal("voted");
    Step(20);
    Shot("14-voted");

    // A notice, then the shutdown notice, each in the popup.
    ASSERT_TRUE(RunUntil([&] { return PopupShowed("A storm is coming to the east."); })) << PopupTexts();
    Signal("storm");
    Step(20);
    Shot("15-notice");
    ASSERT_TRUE(RunUntil([&] { return PopupShowed(HudNotices::SoftShutdownText(600)); })) << PopupTexts();
    Signal("shutdown");
    Step(20);
    Shot("16-shutdown-notice");

    // Death by hunger at 16: the death screen.
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "death"; }));
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::Hunger);
    EXPECT_NEAR(PlayerDeathInfoManager::instance().deathAge, 16, 0.01);
    Step(70);
    Shot("17-death");

    m_game->WaitExit(20);
    using engine::Base64Encode;
    EXPECT_EQ(Commands(), (std::vector<std::string>{
                              "JUMP 0 0",
                              "USE 3 0",
                              "SELF 2 0 -1",
                              "SAY 0 0 " + Base64Encode("hello mother"),
                              "NAMEOBJECT 7 " + Base64Encode("Rex") + " " + Base64Encode("You are Rex!"),
                              "COMPANION_CMD 7 2 " + Base64Encode("Rex, follow!"),
                              "BABY 3 0 30",
                              "NAMECHILD " + Base64Encode("Ada") + " " + Base64Encode("You are Ada"),
                              "CURSEPLAYER 40 " + Base64Encode("Hope you get banished, ABE LIN!") + " 0 2 1 0",
                          }));
    // The life is kept on this device.
    EXPECT_EQ(nlohmann::json::parse(eng().prefs().GetString("playedLifeKeys")),
              nlohmann::json::parse(R"([{"playerId":10,"serverId":"TGlmZQ==","lineageId":"20"}])"));
}

}  // namespace
