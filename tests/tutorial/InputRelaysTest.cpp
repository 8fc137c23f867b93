// The tutorial's gesture and command relays: one event per gesture with its arguments, nothing else.
#include <gtest/gtest.h>

#include "engine/Base64.h"
#include "tutorial/TutorialFixture.h"
#include "players/hud/GameUIController.h"
#include "tutorial/engine/GestureEvents.h"
#include "world/HighlightController.h"

using namespace game;
using engine::Vec2Int;

namespace {

// Adds nothing to the shared scene: the relays under test are the ones its replay controller makes
// while initialising.
class InputRelays : public testsupport::TutorialScene {};

TEST_F(InputRelays, InitialisingMakesTheRelaysOnTheirOwnObjectsAndTheHighlight) {
    ASSERT_NE(replay->gestureEvents(), nullptr);
    ASSERT_NE(replay->commandEvents(), nullptr);
    EXPECT_EQ(replay->gestureEvents()->gameObject().name(), "GestureEvents");
    EXPECT_EQ(replay->commandEvents()->gameObject().name(), "CommandEvents");
    EXPECT_EQ(replay->gestureEvents()->map(), map);
    ASSERT_NE(replay->highlight(), nullptr);
    // Installed on the scene's interaction layer in place of the online handlers.
    EXPECT_EQ(interaction->gestureHandler(), static_cast<IGestureHandler*>(replay->gestureEvents()));
    // The casts give both sides the same interface type, so that the comparison is one of object
    // identity.
    EXPECT_EQ(interaction->commandHandler(), static_cast<ICommandHandler*>(replay->commandEvents()));
    // Unlike the two relays, the highlight is a component on the interaction layer's own object.
    EXPECT_EQ(&replay->highlight()->gameObject(), &interaction->gameObject());
    EXPECT_FALSE(replay->commandEvents()->commandPending());
    ASSERT_NE(replay->gameUI(), nullptr) << "the HUD, from its template";
    EXPECT_TRUE(replay->gameUI()->mode().tutorial);
    EXPECT_FALSE(replay->gameUI()->mode().observer);
    EXPECT_EQ(replay->gameUI()->mode().serverName, "");
}

TEST_F(InputRelays, EachGestureRaisesItsOneEventWithItsArguments) {
    GestureEvents& g = *replay->gestureEvents();
    // Held as the interface type that the events hand out, so a listener can check that it
    // received this very handler.
    ICommandHandler* cmd = replay->commandEvents();
    FreeMap();
    ObjectController* stone = Put(33, {1, 1});
    std::vector<std::string> raised;
    std::vector<engine::Subscription> subs;
    // This listener also records the position and whether the handler arrived unchanged; the
    // others note the kind of gesture and, where there is one, the object's id or the cell.
    subs.push_back(g.OnTapSelf.Subscribe([&](ICommandHandler* c, engine::Vec2 p) {
        raised.push_back("tapSelf " + std::to_string(int(p.x)) + (c == cmd ? " cmd" : ""));
    }));
    subs.push_back(g.OnTapPlayer.Subscribe([&](PlayerController*, ICommandHandler*) { raised.push_back("tapPlayer"); }));
    subs.push_back(g.OnTapObject.Subscribe([&](ObjectController* o, ICommandHandler*) {
        raised.push_back("tapObject " + std::to_string(o->id()));
    }));
    subs.push_back(g.OnTapGrid.Subscribe([&](Vec2Int c, ICommandHandler*) { raised.push_back("tapGrid " + c.ToString()); }));
    subs.push_back(g.OnDragSelf.Subscribe([&](ICommandHandler*) { raised.push_back("dragSelf"); }));
    subs.push_back(g.OnDragToPlayer.Subscribe([&](PlayerController*, ICommandHandler*) { raised.push_back("dragPlayer"); }));
    subs.push_back(g.OnDragToObject.Subscribe([&](ObjectController* o, ICommandHandler*) {
        raised.push_back("dragObject " + std::to_string(o->id()));
    }));
    subs.push_back(g.OnDragToGrid.Subscribe([&](Vec2Int c, ICommandHandler*) { raised.push_back("dragGrid " + c.ToString()); }));
    subs.push_back(g.OnDragUp.Subscribe([&](ObjectController* o, ICommandHandler*) {
        raised.push_back("dragUp " + std::to_string(o->id()));
    }));
    subs.push_back(g.OnDragDown.Subscribe([&](Vec2Int c, ICommandHandler*) { raised.push_back("dragDown " + c.ToString()); }));

    // Drops what the scene's set-up recorded, so that the check for empty calls below is about the
    // gestures alone.
    replay->Clear();
    g.TapSelf(*cmd, {2, 0});
    // The null goes through the relay to the listener without being used. The cast is needed to
    // choose between the overloads that take a pointer.
    g.TapOn(static_cast<PlayerController*>(nullptr), *cmd);
    g.TapOn(stone, *cmd);
    g.TapOn(Vec2Int{-3, 1}, *cmd);
    g.DragSelf(*cmd);
    g.DragTo(static_cast<PlayerController*>(nullptr), *cmd);
    g.DragTo(stone, *cmd);
    g.DragTo(Vec2Int{4, 4}, *cmd);
    g.DragUp(stone, *cmd);
    g.DragDown(Vec2Int{0, -1}, *cmd);
    // Comparing the complete list checks three things at once: no gesture is lost, none raises a
    // second event, and they arrive in the order given.
    EXPECT_EQ(raised, (std::vector<std::string>{"tapSelf 2 cmd", "tapPlayer", "tapObject 33", "tapGrid " + Vec2Int(-3, 1).ToString(),
                                                "dragSelf", "dragPlayer", "dragObject 33", "dragGrid " + Vec2Int(4, 4).ToString(),
                                                "dragUp 33", "dragDown " + Vec2Int(0, -1).ToString()}));
    EXPECT_TRUE(replay->calls.empty()) << "no gesture issues anything";

    // A step that has its gesture removes every listener of the event; the next such gesture reaches nobody.
    g.OnDragDown.Clear();
    raised.clear();
    g.DragDown(Vec2Int{0, -1}, *cmd);
    // A tap on a cell still arrives, which shows that clearing one event leaves the listeners of
    // the others in place.
    g.TapOn(Vec2Int{5, 5}, *cmd);
    EXPECT_EQ(raised, (std::vector<std::string>{"tapGrid " + Vec2Int(5, 5).ToString()}));
    // Two frames give a delayed effect time to appear. The cell named by the unheard drop must
    // still be empty after them.
    Step(2);
    EXPECT_EQ(map->GetObject(0, -1), nullptr);
}

TEST_F(InputRelays, NamingAndSpeechArriveAsTheirBase64TextsUnchanged) {
    CommandEvents& c = *replay->commandEvents();
    std::vector<std::string> got;
    auto a = c.OnNameChild.Subscribe([&](const std::string& g, const std::string& s) { got = {g, s}; });
    // The relay passes the encoded form on. A decoding relay would deliver "Anna" here instead of
    // "QW5uYQ==".
    c.PlayerNameChild(engine::Base64Encode("Anna"), engine::Base64Encode("You are Anna"));
    EXPECT_EQ(got, (std::vector<std::string>{"QW5uYQ==", engine::Base64Encode("You are Anna")}));
    auto b = c.OnNameSelf.Subscribe([&](const std::string& g, const std::string& f, const std::string& s) {
        got = {g, f, s};
    });
    // Three different texts make a swapped argument visible, which equal ones would hide.
    c.PlayerNameSelf("Zw==", "Zg==", "cw==");
    EXPECT_EQ(got, (std::vector<std::string>{"Zw==", "Zg==", "cw=="}));
    c.PlayerSay("aGk=");  // nobody listens: dropped
    // The list still has the three parts of the naming before, so the speech reached neither
    // listener and raised no error.
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(InputRelays, CommandsOnlyAServerCarriesOutFailAndChangeNothing) {
    FreeMap();
    // Called through the interface, as the interaction layer holds it, so the relay's overrides
    // are what is tested.
    ICommandHandler& c = *replay->commandEvents();
    replay->Clear();
    // These commands are refused with an exception instead of being ignored, so a lesson that
    // issues one by mistake fails visibly.
    EXPECT_THROW(c.PlayerMove({1, 1}, ENeighbourGrid::None), CommandNotImplemented);
    EXPECT_THROW(c.PlayerUse(nullptr, {0, 0}), CommandNotImplemented);
    EXPECT_THROW(c.PlayerDrop({0, 0}, -1), CommandNotImplemented);
    EXPECT_THROW(c.PlayerCurse(3, "", 0, 0, BanishCause::PLAYER, false), CommandNotImplemented);
    EXPECT_THROW(c.SwitchTarget(1, 2, {0, 0}), CommandNotImplemented);
    // The exception has to come before anything is issued: a call recorded first would show up
    // here.
    EXPECT_TRUE(replay->calls.empty());
    // The dummy refuses naming and speech too, the very commands that the tutorial's relay turns
    // into events, while asking it about a pending command still gets a plain answer.
    DummyCommandHandler dummy;
    EXPECT_FALSE(dummy.commandPending());
    EXPECT_THROW(dummy.PlayerNameChild("QW5uYQ==", ""), CommandNotImplemented);
    EXPECT_THROW(dummy.PlayerSay("aGk="), CommandNotImplemented);
}

}  // namespace
