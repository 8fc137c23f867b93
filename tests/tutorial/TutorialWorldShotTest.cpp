// The tutorial's world as the first lesson sets it up, drawn: the map, the objects of the set-up, the
// characters, the hand pointing at the coat and the hint. The picture is kept as tutorial_world.png in the
// test's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Renderer.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/TouchIndicator.h"
#include "tutorial/engine/TutorialWorld.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

using namespace game;
using G = GameItem;

namespace {

class TutorialWorldShot : public testsupport::GameTest {
protected:
    // The test saves the frame and reads its draw list, so it needs a configuration that renders.
    engine::EngineConfig Config() override { return testsupport::RenderConfig(960, 540); }
};

TEST_F(TutorialWorldShot, TheSetUpWithItsCharacters) {
    NewScene("localTutorial");
    ChangeProducer producer;
    TutorialWorld world = BuildTutorialWorld(producer);
    Step();
    GlobalSettingsManager::instance().SetCameraSizeLevel(1);
    producer.SpawnTutorialMap("teenagerTutorialMap");
    // The coat has to stay the last entry: the promises are collected in this order, and the coat
    // to point at is taken from the last one.
    const std::pair<G, engine::Vec2> setUp[] = {
        {G::GooseberryBush, {-2, 1}}, {G::WildOnionPlant, {-1, -1}}, {G::Stone, {-1, -2}}, {G::BigHardRock, {1, -2}},
        {G::TuleReeds, {2, -1}},      {G::TuleReeds, {2, 0}},        {G::BananaTree, {6, -7}}, {G::Burdock, {6, -5}},
        {G::FruitingBarrelCactus, {9, -7}}, {G::SeedingWildCarrot, {4, -7}}, {G::DeepTilledRow, {-5, 0}},
        {G::BowlOfWater, {-5, 1}},    {G::SealskinCoat, {-2, -1}}};
    std::vector<ObjectPromise> waits;
    for (auto [item, cell] : setUp) waits.push_back(producer.SpawnObjectAsync(item, cell));
    struct Person {
        int id;
        engine::Vec2 cell;
        HumanGender gender;
        SkinTone tone;
        int age;
    };
    // The first entry matters: the viewer follows it, and it is the one expected as the players'
    // own player although its id is 5 and not the lowest.
    const Person people[] = {{5, {-3, 0}, HumanGender::Female, SkinTone::Asian, 12},
                             {1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50},
                             {3, {3, 0}, HumanGender::Male, SkinTone::Tovan, 14}};
    std::vector<PlayerController*> shown;
    for (const auto& p : people) {
        shown.push_back(producer.SpawnPlayer(p.id, p.cell, p.gender, p.tone, p.age, false));
        ASSERT_NE(shown.back(), nullptr);
        shown.back()->gameObject().SetPosition({p.cell.x, p.cell.y, 0});  // where the status record puts it
    }
    world.viewer->SetTrackTarget(&shown[0]->gameObject(), false);
    // Spawning may take several frames, so frames are run until each promise is resolved. Only
    // then is the coat's value read; the assertion stops the test if the wait ends without that.
    ASSERT_TRUE(eng().StepUntil([&] {
        for (auto& w : waits)
            if (!w->resolved()) return false;
        return true;
    }));
    ObjectController* coat = waits.back()->value().get();
    ASSERT_NE(coat, nullptr);
    world.indicator->IndicateTap(coat);
    world.canvas->SetText("Tap the coat to pick it up");
    // The picture and the draw list come from frames already drawn, so the tap and the hint must
    // be set before these frames run or neither could appear.
    Step(40);

    EXPECT_EQ(world.players->selfPlayer(), shown[0]);
    for (auto [item, cell] : setUp) {
        // The cells are whole numbers, so the cast loses nothing; a fraction would be cut toward
        // zero, -1.5 becoming -1. Looking the objects up through the map shows that they are
        // registered in their cells, not merely created.
        ObjectController* o = world.map->GetObject(int(cell.x), int(cell.y));
        ASSERT_NE(o, nullptr) << ToId(item);
        EXPECT_EQ(o->id(), ToId(item));
    }
    EXPECT_TRUE(world.indicator->hand()->activeSelf());

    const std::string shot = testsupport::TestOutputFile("tutorial", "tutorial_world.png");
    ASSERT_TRUE(eng().renderer()->SaveScreenshot(shot));
    // A PNG of a single flat colour packs into far fewer bytes, so the lower bound tells a drawn
    // world from a blank picture.
    EXPECT_GT(std::filesystem::file_size(shot), 20000u);
    // Something of each: the persons' and the hand's sprites are among the frame's draws.
    std::set<std::string> drawn;
    // A sprite drawn many times counts once in the set. The names are then searched for a
    // fragment, because a person is made of several part sprites. One match sets the flag, which
    // proves that some such person was drawn, not each of the three.
    for (const auto& d : eng().renderer()->lastFrameDraws()) drawn.insert(d.what);
    bool person = false, hand = false;
    for (const auto& w : drawn) {
        person = person || w.find("person_asian_f") != std::string::npos;
        hand = hand || w.find("Tutorial/hand") != std::string::npos;
    }
    EXPECT_TRUE(person);
    EXPECT_TRUE(hand);
}

}  // namespace
