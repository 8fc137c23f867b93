#pragma once
// The tutorial's message processor: the local stand-in for the game session. The local simulation hands it
// the records the server's messages would have produced, and it commits them to the same change streams (the
// world map's and the players'), so the game's own map and player code applies them as it applies server
// updates. It also stands in for the server's frame mark: it advances the frame tick every frame. When it is
// initialised it makes the gesture and command relays and the highlight for the interaction layer.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/BasicServerMessageProcessor.h"
#include "engine/Object.h"

namespace game {

class ChangeProducer;
class CommandEvents;
class GameUIController;
class GestureEvents;
class HighlightController;
class ObjectController;
class PlayerController;
class WorldMap;
class WorldViewer;

// One tutorial map resource: its rows of cell tokens, top row first.
struct MapData {
    std::vector<std::string> mapData;
    // Reads {"mapData": ["row", ...]}; nothing (and a logged error) for any other form.
    static std::optional<MapData> FromJson(const std::string& text);
};

class ReplayController : public BasicServerMessageProcessor {
public:
    void Initialize(WorldMap* worldMap, WorldViewer* viewer, ChangeProducer* changeProducer);

    // ---- properties
    WorldViewer* viewer() const;
    void SetViewer(WorldViewer* v);
    WorldMap* map() const;
    void SetMap(WorldMap* m);
    GestureEvents* gestureEvents() const;
    void SetGestureEvents(GestureEvents* g);
    CommandEvents* commandEvents() const;
    void SetCommandEvents(CommandEvents* c);
    HighlightController* highlight() const;
    GameUIController* gameUI() const;
    ChangeProducer* changeProducer() const { return m_changeProducer; }
    IServerMessageProcessor& asInterface() { return *this; }

    // Starts an animal's random wander one second later; it goes on until the animal is gone.
    void AddAnimal(ObjectController* animal);
    // One wander step of the animal, as an action; an action that does nothing for no animal.
    std::function<void()> RandomlyMoveAnimal(ObjectController* animal);

    // The frame mark, every frame.
    void Update() override;

    // ---- the operations the simulation's records arrive through
    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override;
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override;
    void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) override;
    void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) override;
    void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) override;
    void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) override;
    void RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) override;
    void RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) override;
    void RecvFrameComplete() override;

private:
    float RandomDelay();
    void InstallInteraction(WorldViewer* viewer);
    void MakeHud(WorldViewer* viewer);

    engine::Ref<GestureEvents> m_gestureEvents;
    engine::Ref<WorldMap> m_map;
    engine::Ref<WorldViewer> m_viewer;
    engine::Ref<CommandEvents> m_commandEvents;
    engine::Ref<HighlightController> m_highlight;
    engine::Ref<GameUIController> m_gameUIController;
    ChangeProducer* m_changeProducer = nullptr;  // not owned
    std::mt19937 m_rng{std::random_device{}()};
};

}  // namespace game
