#pragma once
// A game scene with the object catalogue, the transition rules, a world map, the pre-update drain, the game's
// events and the player registry, on the build's data set; helpers that make player records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FrameCounter.h"
#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "support/GameFixture.h"
#include "world/MapRecords.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

namespace testsupport {

class PlayersScene : public GameTest {
protected:
    static constexpr int kWoman = 19, kMan = 347;
    static constexpr int kBerry = 31, kStone = 33, kBasket = 292, kCart = 651, kRoad = 611, kKnife = 640;

    void SetUp() override {
        GameTest::SetUp();
        game::FrameCounter::Reset();
        NewScene("game");
        engine::GameObject::Create("PreUpdateManager")->AddComponent<game::PreUpdateManager>();
        events = engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
        auto* catalogueNode = engine::GameObject::Create("ObjectManager");
        catalogue = catalogueNode->AddComponent<game::ObjectManager>();
        catalogueNode->AddComponent<game::TransitionManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<game::WorldMap>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<game::PlayerManager>();
        Step();
        ASSERT_TRUE(catalogue->EnsureLoaded());
    }

    // A chunk of plain cells around the origin, so that the window holds cells for objects.
    void PlainChunk(int x0, int y0, int w, int h) {
        auto c = std::make_shared<game::MapChunkUpdate>();
        c->wdPosX = x0;
        c->wdPosY = y0;
        c->chunkWidth = w;
        c->chunkHeight = h;
        std::string text;
        for (int i = 0; i < w * h; ++i) text += (i ? " " : "") + std::string("0:0:0");
        c->chunkData = text;
        map->Commit(c);
    }

    game::PlayerController* Make(int id, int objectId = kWoman, engine::Vec2 at = {0, 0}) {
        auto* p = players->CreatePlayer(id, objectId, map);
        p->SetStillPosition(at.x, at.y);
        return p;
    }

    static std::shared_ptr<game::PlayerStatusUpdate> Status(int id, int destX = 0, int destY = 0) {
        auto s = std::make_shared<game::PlayerStatusUpdate>();
        s->id = id;
        s->displayId = kWoman;
        s->destX = destX;
        s->destY = destY;
        s->actionTargetX = destX;
        s->actionTargetY = destY;
        s->holdingID = -1;
        s->invAgeRate = 60;
        s->lastSpeed = 3;
        return s;
    }

    // Applies a record as the session would: committed now, applied after the next frame mark.
    template <typename R>
    void Apply(game::PlayerController* p, std::shared_ptr<R> r) {
        p->Commit(r);
        game::FrameCounter::Tick();
        Step();
    }

    game::GameEventManager* events = nullptr;
    game::ObjectManager* catalogue = nullptr;
    game::WorldMap* map = nullptr;
    game::PlayerManager* players = nullptr;
};

}  // namespace testsupport
