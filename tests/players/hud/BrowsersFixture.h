#pragma once
// The HUD of a game scene (object catalogue, crafting rules, world map and viewer, player registry, interaction
// manager with a command log) on a 1280 x 720 headless screen, for the crafting-hint book and the living-people
// browser; screenshots go to the build's test-output/browsers folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "engine/Graphics.h"
#include "players/CommandLog.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "players/hud/HudFixture.h"
#include "world/MapRecords.h"
#include "world/ObjectManager.h"
#include "world/TransitionBrowser.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace testsupport {

class BrowsersTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<game::PreUpdateManager>();
        events = engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
        auto* catalogueNode = engine::GameObject::Create("ObjectManager");
        objects = catalogueNode->AddComponent<game::ObjectManager>();
        transitions = catalogueNode->AddComponent<game::TransitionManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<game::WorldMap>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<game::PlayerManager>();
        auto* interactionNode = engine::GameObject::Create("Interaction");
        interactionNode->AddComponent<game::InputController>();
        interaction = interactionNode->AddComponent<game::InteractionManager>();
        interaction->SetCommandHandler(&commands);
        auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        viewer = cam->gameObject().AddComponent<game::WorldViewer>();
        viewer->SetWorldMap(map);
        Step();
        ASSERT_TRUE(objects->EnsureLoaded());
        Step(2);  // the crafting depths are worked out once the catalogue has loaded
        ASSERT_TRUE(transitions->depthGenerated());
    }

    // A chunk of plain grass around the origin.
    void PlainWorld() {
        auto c = std::make_shared<game::MapChunkUpdate>();
        c->wdPosX = c->wdPosY = -8;
        c->chunkWidth = c->chunkHeight = 16;
        for (int i = 0; i < 256; ++i) c->chunkData += (i ? " " : "") + std::string("0:0:0");
        map->Commit(c);
    }

    // A player with a name ("EVE ASH": given and family), an age and a banishment severity.
    // Stands at a cell, holding an object (0 nothing).
    game::PlayerController* Player(int id, const std::string& name, float age, int severity = 0,
                                   engine::Vec2Int at = {0, 0}, int holding = 0, int objectId = 19) {
        auto* p = players->GetRealPlayer(id);
        if (!p) {
            p = players->CreatePlayer(id, objectId, map);
            p->SetStillPosition(float(at.x), float(at.y));
        }
        auto s = std::make_shared<game::PlayerStatusUpdate>();
        s->id = id;
        s->displayId = objectId;
        s->destX = s->actionTargetX = at.x;
        s->destY = s->actionTargetY = at.y;
        s->holdingID = holding;
        s->age = age;
        s->invAgeRate = 60;
        s->lastSpeed = 3;
        s->banishmentSeverity = severity;
        p->Commit(s);
        if (!name.empty()) {
            auto n = std::make_shared<game::PlayerNameUpdate>();
            n->name = name;
            p->Commit(n);
        }
        game::FrameCounter::Tick();
        Step();
        return p;
    }

    // Saves the screen as test-output/browsers/<name>.png.
    void Shot(const std::string& name) { ShotIn("browsers", name); }

    game::GameEventManager* events = nullptr;
    game::ObjectManager* objects = nullptr;
    game::TransitionManager* transitions = nullptr;
    game::WorldMap* map = nullptr;
    game::PlayerManager* players = nullptr;
    game::InteractionManager* interaction = nullptr;
    game::WorldViewer* viewer = nullptr;
    CommandLog commands;
};

}  // namespace testsupport
