/*
 * Builds a live scene in SetUp and leaves the test pointers into it, so HUD code runs against real
 * managers, a real map and a real camera. The interaction manager gets a command handler that the
 * fixture owns, and a test compares its recorded lines with the text it expects. Helpers put state
 * in by executing update records on player controllers, and read results back from scene objects,
 * animators or the on-screen keyboard. Subclasses vary the session and the HUD through three
 * virtual switches that SetUp reads, so these must be overridden; setting something in the test
 * body comes too late.
 */
#pragma once
// The HUD over a small game scene: the object catalogue, a world map, the player registry, the game's events
// and the interaction manager with a command sender that writes down what it is asked to send, texts decoded
// from their base64 form ("NAMESELF Eve Smith I am Eve Smith").
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "engine/Animator.h"
#include "engine/Base64.h"
#include "engine/Graphics.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "players/GestureController.h"
#include "players/ICommandHandler.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "players/hud/HudFixture.h"
#include "world/ControlledObjectController.h"
#include "world/HighlightController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace testsupport {

// Commands with an empty body leave no trace, so an empty list of lines does not prove that no
// move, use or drop was asked for. Give such a command a line before asserting on it.
class SentCommands : public game::ICommandHandler {
public:
    std::vector<std::string> lines;
    // Text that cannot be decoded comes back inside a marker, so a caller that forgot to encode
    // shows up as a readable mismatch in the recorded line.
    static std::string Text(const std::string& b64) {
        auto d = engine::Base64Decode(b64);
        return d ? *d : "<not base64: " + b64 + ">";
    }
    // Never reports a command in flight, so code that waits for an earlier command is not held
    // back in these tests.
    bool commandPending() const override { return false; }
    void PlayerMove(engine::Vec2Int, game::ENeighbourGrid) override {}
    void PlayerLand() override {}
    void PlayerUse(game::ObjectController*, engine::Vec2Int) override {}
    void PlayerDrop(engine::Vec2Int, int) override {}
    void PlayerSelf(int clothIndex) override { lines.push_back("SELF " + std::to_string(clothIndex)); }
    void PlayerGive(game::PlayerController*, engine::Vec2Int) override {}
    void PlayerBaby(game::PlayerController*, engine::Vec2Int) override {}
    void PlayerRemv(game::ContainerController*, engine::Vec2Int) override {}
    void PlayerSRmv(int) override {}
    void PlayerKill(game::PlayerController*, engine::Vec2Int) override {}
    void PlayerSay(const std::string& t) override { lines.push_back("SAY " + Text(t)); }
    // The three parts are joined with single spaces. A part that decodes to nothing keeps its
    // space, so an empty second part leaves two spaces in a row in the expected line.
    void PlayerNameSelf(const std::string& g, const std::string& f, const std::string& s) override {
        lines.push_back("NAMESELF " + Text(g) + " " + Text(f) + " " + Text(s));
    }
    void PlayerNameChild(const std::string& g, const std::string& s) override {
        lines.push_back("NAMECHILD " + Text(g) + " " + Text(s));
    }
    // The target object is not written down; a test that cares which object was named has to check
    // that another way.
    void PlayerNameObject(game::ControlledObjectController*, const std::string& g, const std::string& s) override {
        lines.push_back("NAMEOBJECT " + Text(g) + " " + Text(s));
    }
    // The brackets keep a speech with spaces, or an empty one, apart from the numbers. Id 7,
    // speech "x", cell 2 and -1, cause value 0 and a child give "CURSEPLAYER 7 [x] 2 -1 0 1".
    void PlayerCurse(int id, const std::string& s, int x, int y, game::BanishCause cause, bool child) override {
        lines.push_back("CURSEPLAYER " + std::to_string(id) + " [" + Text(s) + "] " + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(int(cause)) + " " + (child ? "1" : "0"));
    }
    void PlayerConsumeExtraBenefit(const std::string&, int) override {}
    void PlayerPlayCustomAnimation(const std::string&) override {}
    void PlayerCommandCompanion(game::ControlledObjectController*, int, const std::string&) override {}
    void PlayerFeedPet(game::ControlledObjectController*) override {}
    void PlayerUsePet(game::ControlledObjectController*) override {}
    void SwitchTarget(int, int, engine::Vec2Int) override {}
};

class HudWorldTest : public HudTest {
protected:
    // Object ids, to be passed as the objectId of Player and Status; kWoman is the default there.
    static constexpr int kWoman = 19, kMan = 347, kBerry = 31, kStone = 33;

    // The order matters: the base set-up comes first, then the managers and their wiring, then the
    // catalogue and the session, and the HUD last because it is handed the viewer and meets a
    // session that is already open.
    void SetUp() override {
        HudTest::SetUp();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<game::PreUpdateManager>();
        engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
        objects = engine::GameObject::Create("ObjectManager")->AddComponent<game::ObjectManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<game::WorldMap>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<game::PlayerManager>();
        auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        viewer = cam->gameObject().AddComponent<game::WorldViewer>();
        viewer->SetWorldMap(map);
        auto* holder = engine::GameObject::Create("Interaction");
        holder->AddComponent<game::InputController>();
        interaction = holder->AddComponent<game::InteractionManager>();
        // The manager gets the address of a fixture member. That member outlives TearDown, since
        // the test framework destroys the fixture afterwards.
        interaction->SetCommandHandler(&sent);
        highlight = holder->AddComponent<game::HighlightController>();
        highlight->SetViewer(viewer);
        interaction->SetHighlightContoller(highlight);
        gestures = holder->AddComponent<game::GestureController>();
        gestures->SetWorldMap(map);
        interaction->SetGestureHandler(gestures);
        // This frame runs after the wiring, so whatever the components do in their first frame
        // finds the references set above.
        Step();
        // A fatal failure in SetUp skips the test body, so no test runs against an empty
        // catalogue. TearDown still runs.
        ASSERT_TRUE(objects->EnsureLoaded());
        players->InitSession(Observer(), true);
        // The virtual switches are called from SetUp and not from a constructor, so the overrides
        // of a subclass take effect. Observer() goes to both the session and the HUD, which keeps
        // the two in agreement.
        MakeHud(Observer(), Tutorial(), false, viewer, BlockNamingSelf());
        game::FrameCounter::Tick();
        Step(2);
    }
    void TearDown() override {
        // The open keyboard is reached through a static accessor and not through the scene, so it
        // is closed here before the next test can find it.
        if (auto k = engine::ui::TouchScreenKeyboard::Current()) k->SetActive(false);
        HudTest::TearDown();
    }
    virtual bool Observer() const { return false; }
    virtual bool Tutorial() const { return false; }
    virtual bool BlockNamingSelf() const { return false; }

    // A player of that age (years, kept still) at a grid cell.
    game::PlayerController* Player(int id, float age, int objectId = kWoman, engine::Vec2Int cell = {0, 0}) {
        // The same objectId goes into the creation and the first status record, so that record
        // sets age and place without changing the look.
        auto* p = players->CreatePlayer(id, objectId, map);
        Status(p, age, objectId, cell);
        return p;
    }
    // A status record: the player is that old (ages only grow) and stands at the cell.
    static void Status(game::PlayerController* p, float age, int objectId, engine::Vec2Int cell) {
        auto s = std::make_shared<game::PlayerStatusUpdate>();
        s->id = p->playerId();
        s->displayId = objectId;
        s->age = age;
        // The inverse of the ageing rate is made huge, so the rate itself is about a billionth and
        // the age does not visibly move while a test steps frames.
        s->invAgeRate = 1e9f;
        s->destX = cell.x;
        s->destY = cell.y;
        s->holdingID = 0;
        // Marks the move as finished, so the destination cell is where the player stands and not
        // where it is walking to.
        s->doneMoving = s->forced = true;
        p->Execute(*s);
    }
    static void Name(game::PlayerController* p, const std::string& serverName) {
        game::PlayerNameUpdate u;
        u.name = serverName;
        p->Execute(u);
    }
    static void Lineage(game::PlayerController* p, std::vector<int> ancestors) {
        game::PlayerLineageUpdate u;
        u.ancestorIds = std::move(ancestors);
        p->Execute(u);
    }
    static std::shared_ptr<engine::ui::TouchScreenKeyboard> Keyboard() {
        return engine::ui::TouchScreenKeyboard::Current();
    }
    // With no keyboard open this returns a marker, so a comparison fails with a readable text
    // where a null pointer would have crashed the test.
    std::string Placeholder() const {
        auto k = Keyboard();
        return k ? k->options().placeholder : "<no keyboard>";
    }
    // Types into the open keyboard and confirms with Return.
    void Enter(const std::string& text) {
        Type(text);
        Key(engine::Key::Return);
        Step(2);
    }
    // An element of the dialogs' or the keyboard's overlay.
    engine::GameObject* OverlayElement(const std::string& name) {
        // The rfind call with position 0 is a prefix test on the root's name. The first root
        // holding a descendant of that name wins, so with several overlays open a shared element
        // name finds the earliest.
        for (auto& r : eng().scenes().persistentScene().roots())
            if (r->name().rfind("Overlay ", 0) == 0)
                if (auto* f = r->FindDescendant(name)) return f;
        return nullptr;
    }
    // Also false when the path finds nothing or the object has no animator. A test expecting false
    // should therefore make sure elsewhere that the path exists.
    bool Bumps(const std::string& path) {
        auto* o = Find(path);
        auto* a = o ? o->GetComponent<engine::Animator>() : nullptr;
        return a && a->GetBool("bump");
    }
    // Whether the control visibly pulses over the next half second (its animator has the states to do it).
    bool Pulses(const std::string& path) {
        auto* o = Find(path);
        auto* a = o ? o->GetComponent<engine::Animator>() : nullptr;
        if (!a) return false;
        // Both start outside the expected scales, so the first sample replaces them. A scale
        // moving between 1.0 and 1.1 ends with a spread of 0.1, which passes the 0.05 limit.
        float smallest = 10, largest = 0;
        for (int i = 0; i < 30; ++i) {
            Step();
            smallest = std::min(smallest, o->localScale().x);
            largest = std::max(largest, o->localScale().x);
        }
        // Both halves are needed: the state could be entered without moving anything, and the
        // scale could change for another reason. The state is read after the last of the 30
        // frames.
        return a->currentState() == "bump" && largest - smallest > 0.05f;
    }

    // These point at components owned by their game objects, so the fixture does not delete them.
    // They are null until SetUp has made the scene.
    game::ObjectManager* objects = nullptr;
    game::WorldMap* map = nullptr;
    game::PlayerManager* players = nullptr;
    game::WorldViewer* viewer = nullptr;
    game::InteractionManager* interaction = nullptr;
    game::GestureController* gestures = nullptr;
    game::HighlightController* highlight = nullptr;
    // The object the highlight is locked on, or none.
    game::ObjectController* LockedOn() const {
        // Null has two meanings here: nothing is locked on, or the highlighted thing is not of the
        // kind that wraps an object controller.
        if (!highlight->hasLockedOn()) return nullptr;
        auto* o = dynamic_cast<game::HighlightController::Object*>(highlight->highlighted());
        return o ? o->obj() : nullptr;
    }
    SentCommands sent;
};

}  // namespace testsupport
