/*
 * Feeds locally made update records into the game's own map and player objects, and sets up the
 * input side of a tutorial scene. Initialize binds map and viewer, creates the relays, then
 * connects the interaction layer and the HUD, which need those pieces to exist. Afterwards records
 * enter through the Recv operations and are committed to the map or to a player found through
 * PlayerManager. Separately, timers keep animals wandering by calling back into the change
 * producer, whose moves are requested one cell at a time.
 */
#include "tutorial/engine/ReplayController.h"

#include <nlohmann/json.hpp>

#include "core/FrameCounter.h"
#include "core/GridMath.h"
#include "core/Timers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/InteractionManager.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"
#include "core/perks/FeatureManager.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/GestureEvents.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

std::optional<MapData> MapData::FromJson(const std::string& text) {
    // The false argument turns parse exceptions off, so malformed text gives a discarded value
    // that the next test catches.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("mapData") || !j["mapData"].is_array()) {
        engine::LogError("tutorial map: not a record with a list of rows in \"mapData\"");
        return std::nullopt;
    }
    MapData data;
    for (const auto& row : j["mapData"]) {
        // One row that is not a string rejects the whole map, so a caller never gets a map with
        // rows missing. An empty list is accepted and gives no rows.
        if (!row.is_string()) {
            engine::LogError("tutorial map: a row of \"mapData\" is not a text");
            return std::nullopt;
        }
        data.mapData.push_back(row.get<std::string>());
    }
    return data;
}

// Call it once per scene: each call creates new relays, a new highlight and a new HUD.
void ReplayController::Initialize(WorldMap* worldMap, WorldViewer* viewer, ChangeProducer* changeProducer) {
    // The map and the viewer, bound together.
    SetMap(worldMap);
    SetViewer(viewer);
    if (viewer) viewer->SetWorldMap(worldMap);
    // The relays.
    m_gestureEvents = engine::Ref<GestureEvents>(
        engine::GameObject::Create("GestureEvents")->AddComponent<GestureEvents>());
    m_commandEvents = engine::Ref<CommandEvents>(
        engine::GameObject::Create("CommandEvents")->AddComponent<CommandEvents>());
    // The gesture relay looks at the tutorial's map.
    m_gestureEvents->SetWorldMap(worldMap);
    // Must follow the creation of both relays, because it hands their pointers to the interaction
    // manager.
    InstallInteraction(viewer);
    MakeHud(viewer);
    m_changeProducer = changeProducer;
}

// The scene's interaction layer recognises the gestures as in play and hands them to the tutorial's relays; the
// highlight of what a gesture chooses sits with it.
void ReplayController::InstallInteraction(WorldViewer* viewer) {
    auto* interaction = engine::Engine::Current().FindObjectOfType<InteractionManager>(true);
    // Without an interaction manager the highlight goes on this controller's own object, so
    // highlight() still has something to return; Initialize then carries on with the HUD.
    engine::GameObject& holder = interaction ? interaction->gameObject() : gameObject();
    m_highlight = engine::Ref<HighlightController>(holder.AddComponent<HighlightController>());
    m_highlight->SetViewer(viewer);
    if (!interaction) {
        engine::LogError("ReplayController: the scene has no InteractionManager; gestures reach no lesson");
        return;
    }
    if (viewer) interaction->SetViewer(viewer);
    interaction->SetHighlightContoller(m_highlight.get());
    interaction->SetGestureHandler(m_gestureEvents.get());
    interaction->SetCommandHandler(m_commandEvents.get());
}

// The in-game HUD in its tutorial mode: no server name, naming oneself blocked, nothing to quit to.
void ReplayController::MakeHud(WorldViewer* viewer) {
    auto& scenes = engine::Engine::Current().scenes();
    // Templates are registered only if absent, so a scene that already has "GameUICanvas" keeps
    // its own.
    if (!scenes.HasTemplate("GameUICanvas")) RegisterHudTemplates();
    engine::GameObject* canvas = scenes.Instantiate("GameUICanvas");
    auto* hud = canvas ? canvas->GetComponent<GameUIController>() : nullptr;
    if (!hud) {
        engine::LogError("tutorial: the HUD template \"GameUICanvas\" gave no HUD");
        return;
    }
    // Reached only with a HUD found; after the error above, the stored reference is left as it
    // was.
    m_gameUIController = engine::Ref<GameUIController>(hud);
    hud->Initialize("", viewer, true, false, true, false, FeatureManager::singleton(), [] {});
}

GameUIController* ReplayController::gameUI() const { return m_gameUIController.get(); }

WorldViewer* ReplayController::viewer() const { return m_viewer.get(); }
// The setters only replace the stored reference. They do not repeat the wiring done in Initialize:
// a new viewer is not given the map, and a new relay is not passed to the interaction manager.
void ReplayController::SetViewer(WorldViewer* v) { m_viewer = engine::Ref<WorldViewer>(v); }
WorldMap* ReplayController::map() const { return m_map.get(); }
void ReplayController::SetMap(WorldMap* m) { m_map = engine::Ref<WorldMap>(m); }
GestureEvents* ReplayController::gestureEvents() const { return m_gestureEvents.get(); }
void ReplayController::SetGestureEvents(GestureEvents* g) { m_gestureEvents = engine::Ref<GestureEvents>(g); }
CommandEvents* ReplayController::commandEvents() const { return m_commandEvents.get(); }
void ReplayController::SetCommandEvents(CommandEvents* c) { m_commandEvents = engine::Ref<CommandEvents>(c); }
HighlightController* ReplayController::highlight() const { return m_highlight.get(); }

void ReplayController::Update() { FrameCounter::Tick(); }

// Ticks the same counter as Update, so a call to this advances the count in addition to the tick
// of that frame.
void ReplayController::RecvFrameComplete() { FrameCounter::Tick(); }

void ReplayController::RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) {
    // The record is moved into the map's stream and must not be used here afterwards; with no map
    // it is dropped silently.
    if (auto* m = map()) m->Commit(std::move(update));
}

void ReplayController::RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) {
    if (auto* m = map()) m->Commit(std::move(update));
}

namespace {

// Gives null both when there is no player manager and when the id is unknown, so the callers need
// only one test.
PlayerController* ShownPlayer(int playerId) {
    auto* mgr = PlayerManager::singleton();
    return mgr ? mgr->GetRealPlayer(playerId) : nullptr;
}

}  // namespace

void ReplayController::RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) {
    // The simulation builds status records only for players it made; one for anybody else is a fault of the
    // caller, reported and dropped.
    if (auto* p = ShownPlayer(playerId))
        p->Commit(std::move(update));
    else
        engine::LogError("tutorial: a status record for player " + std::to_string(playerId) +
                         ", who is not in the scene, was dropped");
}

void ReplayController::RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) {
    if (auto* p = ShownPlayer(playerId)) {
        // Marked before the commit, since the move on the next line gives the record away.
        update->demo = true;
        p->Commit(std::move(update));
    }
}

void ReplayController::RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) {
    if (auto* p = ShownPlayer(playerId)) p->Commit(std::move(update));
}

void ReplayController::RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) {
    if (auto* p = ShownPlayer(playerId)) p->Commit(std::move(update));
}

void ReplayController::RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) {
    // Whoever the simulation meant: the food meter is the self player's.
    auto* mgr = PlayerManager::singleton();
    // Without a manager or a self player the record is dropped without a log entry.
    if (auto* self = mgr ? mgr->selfPlayer() : nullptr) self->Commit(std::move(update));
}

void ReplayController::RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) {
    auto* mgr = PlayerManager::singleton();
    // Uses FindIPlayer where the other player records go through ShownPlayer and GetRealPlayer, so
    // a change to ShownPlayer does not affect lineage.
    if (auto* p = mgr ? mgr->FindIPlayer(playerId) : nullptr) p->Commit(std::move(update));
}

// ---- animals

float ReplayController::RandomDelay() { return std::uniform_real_distribution<float>(0.5f, 2.0f)(m_rng); }

// Adding the same animal twice starts two independent timer chains, and it then moves about twice
// as often.
void ReplayController::AddAnimal(ObjectController* animal) {
    if (!animal) return;
    Utilities::Timer::In(1.0f, RandomlyMoveAnimal(animal));
}

std::function<void()> ReplayController::RandomlyMoveAnimal(ObjectController* animal) {
    if (!animal) return [] {};
    // The action runs later from a timer, so it holds Refs and checks them again instead of
    // keeping raw pointers to an animal or controller that may be gone by then.
    engine::Ref<ObjectController> ref(animal);
    engine::Ref<ReplayController> self(this);
    return [ref, self] {
        ObjectController* a = ref.get();
        ReplayController* me = self.get();
        if (!a || !me) return;  // the animal or the scene is gone: the wander ends
        WorldMap* m = me->map();
        const engine::Vec3 pos = a->gameObject().position();
        // Up to five random steps are tried and the first cell without an object wins. If all five
        // are taken, the animal stays put until the next turn. With no map, the first cell tried
        // counts as free.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const engine::Vec3 step = Utilities::Vector::Random3();
            const engine::Vec2Int cell = Utilities::Vector::FromFloatToInt({pos.x + step.x, pos.y + step.y});
            if (m && m->GetObject(cell.x, cell.y)) continue;
            if (me->m_changeProducer) me->m_changeProducer->MoveAnimal(a, {float(cell.x), float(cell.y)});
            break;
        }
        // Each run schedules the next, 0.5 to 2 seconds later, whether or not the animal moved.
        // The early return above skips this line, and that is what ends the chain.
        Utilities::Timer::In(me->RandomDelay(), me->RandomlyMoveAnimal(a));
    };
}

}  // namespace game
