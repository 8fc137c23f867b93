/*
 * Builds the tutorial scene by hand and wires the simulation to the map through a recording replay
 * controller. SetUp creates the managers, map and replay, lets BuildMore add to them, steps once,
 * loads the catalogue and only then connects replay and producer to each other. Records the
 * producer hands to the replay are noted and then passed on to the real implementation. FreeMap
 * and Put commit straight to the map instead, so they do not go through the recorder. SetUp
 * commits no chunk; a test that needs ground calls FreeMap itself.
 */
#pragma once
// A tutorial scene on the build's data set: the per-scene managers, the world map, the message processor with
// the local simulation, and a tap on every record the simulation hands to the processor (in order).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/ReplayController.h"
#include "world/ContainerController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

namespace testsupport {

// Writes down the records on their way to the change streams.
class TappedReplay : public game::ReplayController {
public:
    // Runs parallel to records: entry i names the record at i, with the player id where there is
    // one, as in "tile" or "move 1".
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<void>> records;

    // The cast is unchecked, so T must be the type that calls[i] names. An index past the end
    // throws from at().
    template <typename T>
    std::shared_ptr<T> Record(size_t i) const {
        return std::static_pointer_cast<T>(records.at(i));
    }
    void Clear() {
        calls.clear();
        records.clear();
    }

    // This and the overrides below note the record before passing it on, so anything the base
    // class triggers in turn is listed after it. Without the forward call the record would not
    // reach the base class handling.
    void RecvMapChunkUpdate(std::shared_ptr<game::MapChunkUpdate> u) override {
        Note("chunk", u);
        ReplayController::RecvMapChunkUpdate(u);
    }
    void RecvMapTileUpdate(std::shared_ptr<game::MapTileUpdate> u) override {
        Note("tile", u);
        ReplayController::RecvMapTileUpdate(u);
    }
    void RecvPlayerStatusUpdate(int id, std::shared_ptr<game::PlayerStatusUpdate> u) override {
        Note("status " + std::to_string(id), u);
        ReplayController::RecvPlayerStatusUpdate(id, u);
    }
    void RecvPlayerFoodUpdate(std::shared_ptr<game::PlayerFoodUpdate> u) override {
        Note("food", u);
        ReplayController::RecvPlayerFoodUpdate(u);
    }
    void RecvPlayerSpeechUpdate(int id, std::shared_ptr<game::PlayerSpeechUpdate> u) override {
        Note("speech " + std::to_string(id), u);
        ReplayController::RecvPlayerSpeechUpdate(id, u);
    }
    void RecvPlayerNameUpdate(int id, std::shared_ptr<game::PlayerNameUpdate> u) override {
        Note("name " + std::to_string(id), u);
        ReplayController::RecvPlayerNameUpdate(id, u);
    }
    void RecvPlayerLineageUpdate(int id, std::shared_ptr<game::PlayerLineageUpdate> u) override {
        Note("lineage " + std::to_string(id), u);
        ReplayController::RecvPlayerLineageUpdate(id, u);
    }
    void RecvPlayerMoveUpdate(int id, std::shared_ptr<game::PlayerMoveUpdate> u) override {
        Note("move " + std::to_string(id), u);
        ReplayController::RecvPlayerMoveUpdate(id, u);
    }

private:
    void Note(std::string call, std::shared_ptr<void> record) {
        calls.push_back(std::move(call));
        records.push_back(std::move(record));
    }
};

// Base must supply SetUp, NewScene and Step. They are called through this-> or Base:: because
// names from a dependent base are not found by plain lookup.
template <typename Base>
class TutorialSceneT : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        this->NewScene("localTutorial");
        engine::GameObject::Create("PreUpdateManager")->template AddComponent<game::PreUpdateManager>();
        auto* managers = engine::GameObject::Create("Managers");
        catalogue = managers->template AddComponent<game::ObjectManager>();
        managers->template AddComponent<game::TransitionManager>();
        players = managers->template AddComponent<game::PlayerManager>();
        map = engine::GameObject::Create("WorldMap")->template AddComponent<game::WorldMap>();
        replay = engine::GameObject::Create("ReplayController")->template AddComponent<TappedReplay>();
        // Runs before the first step and before the wiring, so an override can still set viewer,
        // which is otherwise passed on as null.
        BuildMore();
        this->Step();
        // On failure only this SetUp returns, leaving replay and producer unconnected; a derived
        // SetUp still carries on.
        ASSERT_TRUE(catalogue->EnsureLoaded());
        replay->Initialize(map, viewer, &producer);
        producer.Initialize(replay);
    }
    virtual void BuildMore() {}

    // A map of free grassland around the camp, applied at once.
    void FreeMap() {
        auto chunk = std::make_shared<game::MapChunkUpdate>();
        // The chunk covers x from -16 to 15 and y from -15 to 14, which makes 32 * 30 = 960 cells,
        // separated by single blanks with none in front.
        chunk->wdPosX = -16;
        chunk->wdPosY = -15;
        chunk->chunkWidth = 32;
        chunk->chunkHeight = 30;
        for (int i = 0; i < 32 * 30; ++i) chunk->chunkData += i ? " 0:0:0" : "0:0:0";
        map->Commit(chunk);
    }
    // Places an object through a tile record and lets it apply.
    game::ObjectController* Put(int id, engine::Vec2Int cell, const std::string& content = "") {
        auto t = std::make_shared<game::MapTileUpdate>();
        t->wdPosX = cell.x;
        t->wdPosY = cell.y;
        // A given content replaces the id altogether. Put(0, cell, "0") thus empties a cell, and
        // the result is then whatever the map reports there.
        t->content = content.empty() ? std::to_string(id) : content;
        t->responsibleId = 0;
        map->Commit(t);
        this->Step(2);
        return map->GetObject(cell.x, cell.y);
    }
    std::string CellText(engine::Vec2Int cell) const {
        auto* o = map->GetObject(cell.x, cell.y);
        // An empty cell reads as "0", the same text that Put takes to clear one.
        return o ? game::ChangeProducer::RebuildContentState(*o) : "0";
    }

    game::ObjectManager* catalogue = nullptr;
    game::PlayerManager* players = nullptr;
    game::WorldMap* map = nullptr;
    game::WorldViewer* viewer = nullptr;
    TappedReplay* replay = nullptr;
    game::ChangeProducer producer;
};

using TutorialScene = TutorialSceneT<GameTest>;

}  // namespace testsupport
