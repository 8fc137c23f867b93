// The HUD with the player registry: the compass over the registry's markers and the view, the dying looks, the
// held object's line and eat button, and every player's speech in the HUD's speech panels.
#include <gtest/gtest.h>

#include <string>

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "engine/Graphics.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/HomeCompassController.h"
#include "players/hud/HudFixture.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace {

using game::HomeCompassController;
using game::HomeMarkerType;

// These tests build a small scene of managers, map and camera around the HUD and check what it
// shows when the registry, an event or a direct call changes something. The compass takes its
// marker from the registry's marker stack and its position from the viewer, and the tests give it
// a frame to follow a change. The held object's line and the dying looks change within the call
// itself, so they are checked without a frame in between. The compass tests need at least one
// marker, since without one nothing of it is active.
class HudPlayersTest : public testsupport::HudTest {
protected:
    // The order counts: the managers, the map and the viewer exist and have had a frame before the
    // objects are loaded, and the HUD comes last because it is given the viewer.
    void SetUp() override {
        HudTest::SetUp();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<game::PreUpdateManager>();
        engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
        auto* objects = engine::GameObject::Create("ObjectManager")->AddComponent<game::ObjectManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<game::WorldMap>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<game::PlayerManager>();
        auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        viewer = cam->gameObject().AddComponent<game::WorldViewer>();
        viewer->SetWorldMap(map);
        Step();
        ASSERT_TRUE(objects->EnsureLoaded());
        MakeHud(false, false, false, viewer);
        // The same steps as `MakeReadyHud`, written out because that helper makes its HUD without
        // a viewer, which the compass tests need.
        game::FrameCounter::Tick();
        Step(2);
        compass = hud->homeCompassController.get();
        ASSERT_TRUE(compass);
    }
    // Only x and y choose the cell; z keeps the camera at -10, back from the map.
    void ViewAt(float x, float y) { viewer->gameObject().SetPosition({x, y, -10}); }
    // An image that is not set counts as hidden. `activeSelf` reads the image's own switch, so a
    // hidden parent does not make this false.
    bool ArrowShown() { return compass->displayArrowImage && compass->displayArrowImage->gameObject().activeSelf(); }
    bool IconShown() { return compass->displayIconImage && compass->displayIconImage->gameObject().activeSelf(); }

    game::WorldMap* map = nullptr;
    game::PlayerManager* players = nullptr;
    game::WorldViewer* viewer = nullptr;
    HomeCompassController* compass = nullptr;
};

// The view stands in cell (0, 0), so each marker's coordinates are its distance: at 3 and 5 cells
// the icon shows, at 6 the arrow, and on the marker itself the icon again.
TEST_F(HudPlayersTest, TheCompassShowsAnIconNearAndAnArrowFar) {
    Step();
    EXPECT_FALSE(Active("HomeCompass/HomeMarkerRoot")) << "no markers: nothing of the compass";
    // Rounding to the nearest cell would give (0, 1) instead.
    ViewAt(0.4f, 0.7f);  // the view's cell is rounded down: (0, 0)
    struct Case {
        engine::Vec2Int marker;
        bool arrow, icon;
    };
    for (auto c : {Case{{3, 0}, false, true}, Case{{6, 0}, true, false}, Case{{0, 5}, false, true},
                   Case{{0, 0}, false, true}}) {
        // Clearing first leaves one marker per case, so an earlier one cannot be the one shown.
        players->homeMarkers().ClearAll();
        players->homeMarkers().AddHomeLocation(c.marker, HomeMarkerType::HomeMarker);
        Step();
        EXPECT_TRUE(Active("HomeCompass/HomeMarkerRoot"));
        EXPECT_EQ(ArrowShown(), c.arrow) << c.marker.x << "," << c.marker.y;
        EXPECT_EQ(IconShown(), c.icon) << c.marker.x << "," << c.marker.y;
    }
    players->homeMarkers().ClearAll();
    players->homeMarkers().AddHomeLocation({9, 0}, HomeMarkerType::HomeMarker);
    Step();
    EXPECT_FLOAT_EQ(compass->displayArrowImage->gameObject().localRotation(), 270) << "due east";
    Shot("16-compass");
}

// The angles run counterclockwise in degrees from north: west is 90, south 180, east 270. Only the
// direction counts, not the length, as (0, -3) shows. A zero offset has no direction, so it needs
// an answer of its own, which is 0.
TEST_F(HudPlayersTest, TheArrowTurnsToTheMarker) {
    EXPECT_FLOAT_EQ(HomeCompassController::ArrowRotation({1, 0}), 270);
    EXPECT_FLOAT_EQ(HomeCompassController::ArrowRotation({-1, 0}), 90);
    EXPECT_FLOAT_EQ(HomeCompassController::ArrowRotation({0, -3}), 180);
    EXPECT_FLOAT_EQ(HomeCompassController::ArrowRotation({0, 2}), 0);
    EXPECT_FLOAT_EQ(HomeCompassController::ArrowRotation({0, 0}), 0) << "on the marker: no NaN";
}

// Hiding takes both conditions, pressed and over. Moving to the middle of the screen ends the
// second while the button stays down, and the arrow returns before any release. The marker is 8
// cells away so that there is an arrow to hide.
TEST_F(HudPlayersTest, HoldingTheCompassDownHidesIt) {
    players->homeMarkers().AddHomeLocation({8, 0}, HomeMarkerType::HomeMarker);
    Step();
    ASSERT_TRUE(ArrowShown());
    auto* arrow = &compass->displayArrowImage->gameObject();
    // The pointer moves onto the arrow before the press, so that it is over the compass as well as
    // down on it.
    MoveTo(ScreenOf(arrow));
    Press(ScreenOf(arrow));
    Step(3);
    EXPECT_TRUE(compass->isDown && compass->isOver);
    EXPECT_FALSE(ArrowShown()) << "pressed and over";
    MoveTo({640, 360});
    Step();
    EXPECT_TRUE(ArrowShown()) << "slid off while still pressed";
    Release({640, 360});
}

TEST_F(HudPlayersTest, TheCompassButtonsShowTheNextMarker) {
    auto& stack = players->homeMarkers();
    stack.AddHomeLocation({8, 0}, HomeMarkerType::HomeMarker);
    stack.AddHomeLocation({0, 8}, HomeMarkerType::AncientMarker);
    // The argument is not the type that is wanted: after swapping with AncientMarker the stack
    // stands on HomeMarker, which the test needs as its start.
    stack.swapCompass(HomeMarkerType::AncientMarker);
    ASSERT_EQ(stack.homeType(), HomeMarkerType::HomeMarker);
    Click(Find("HomeCompass/HomeCompassButton"));
    EXPECT_EQ(stack.homeType(), HomeMarkerType::AncientMarker) << "no rebirth marker: the ancient one";
    // A second click on the same button gives the ancient marker again, so each button leads on
    // from its own type and does not toggle.
    Click(Find("HomeCompass/HomeCompassButton"));
    EXPECT_EQ(stack.homeType(), HomeMarkerType::AncientMarker);
    // The compass gets a frame to switch its roots to the new type before the other root's button
    // is clicked.
    Step();
    EXPECT_TRUE(Active("HomeCompass/AncientLocRoot"));
    EXPECT_FALSE(Active("HomeCompass/HomeMarkerRoot"));
    Click(Find("HomeCompass/AncientCompassButton"));
    EXPECT_EQ(stack.homeType(), HomeMarkerType::HomeMarker);
}

// The calls build on each other, so their order matters. A wound shows the spots and leaves the
// paper as it is: normal at first, stained after a sickness. Sickness stains the paper and removes
// the spots. A snowball, like being healed, brings back the normal paper without spots.
TEST_F(HudPlayersTest, DyingLooks) {
    auto* paper = hud->meters().topPaperBackgroundImage.get();
    using R = game::DyingReason;
    hud->meters().OnSelfPlayerIsDying(true, R::Wound);
    EXPECT_TRUE(Active("BloodySpots"));
    Step();
    Shot("17-wounded");
    hud->meters().OnSelfPlayerIsDying(false, R::Wound);
    EXPECT_FALSE(Active("BloodySpots")) << "healed";
    EXPECT_EQ(paper->sprite->name, hud->meters().normalPaperBackground->name);
    hud->meters().OnSelfPlayerIsDying(true, R::Sickness);
    EXPECT_FALSE(Active("BloodySpots"));
    EXPECT_EQ(paper->sprite->name, hud->meters().stainedPaperBackground->name);
    hud->meters().OnSelfPlayerIsDying(true, R::Wound);
    EXPECT_EQ(paper->sprite->name, hud->meters().stainedPaperBackground->name) << "the paper unchanged";
    hud->meters().OnSelfPlayerIsDying(true, R::Snowball);
    EXPECT_FALSE(Active("BloodySpots"));
    EXPECT_EQ(paper->sprite->name, hud->meters().normalPaperBackground->name);
}

// The objects are never put in the player's hand; the line and the button follow the event's
// argument alone. The berry shows its name with a food mark and the eat button, the stone only its
// name, and null empties the line.
TEST_F(HudPlayersTest, TheHeldObjectsLineAndTheEatButton) {
    auto* self = players->CreatePlayer(5, 19, map);
    ASSERT_EQ(players->selfPlayer(), self);
    auto* berry = game::ObjectManager::singleton()->CreateNewObject(31, map);
    auto* stone = game::ObjectManager::singleton()->CreateNewObject(33, map);
    players->selfHeldObjectChangeEvent.Raise(berry);
    EXPECT_EQ(hud->objectInfo().generalInfoText->text, "Gooseberry [meh]");
    EXPECT_TRUE(Active("EatButton"));
    Step();
    Shot("18-holding-food");
    players->selfHeldObjectChangeEvent.Raise(stone);
    EXPECT_EQ(hud->objectInfo().generalInfoText->text, "Stone");
    EXPECT_FALSE(Active("EatButton"));
    players->selfHeldObjectChangeEvent.Raise(nullptr);
    EXPECT_EQ(hud->objectInfo().generalInfoText->text, "");
}

// The speech is handed straight to the HUD for a place in the world, with no player there, and
// must make exactly one panel. The two frames let the text be drawn before it is looked for.
TEST_F(HudPlayersTest, SpeechGoesToTheHudsPanels) {
    auto* speeches = hud->speech().playerSpeechesController.get();
    ASSERT_TRUE(speeches);
    hud->speech().LocationSpeechUpdated(2, 3, "over here");
    Step(2);
    EXPECT_TRUE(Drew("over here"));
    EXPECT_EQ(speeches->panelCount(), 1u);
}

}  // namespace
