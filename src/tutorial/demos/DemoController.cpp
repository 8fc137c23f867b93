/*
 * Runs the gesture demos one scene load at a time. Each load makes a new controller, so the demo
 * index, the saved camera level and the scene to go to afterwards are static and outlive it. In a
 * scene, playback passes recorded messages to the parser, which was built on this controller, and
 * the Recv methods commit the updates to the world map and the players. When a demo ends, its
 * finish callback reaches GoToNextDemo, which loads this scene again or leaves the sequence. The
 * templates that the scenes are built from are registered at the end.
 */
#include "tutorial/demos/DemoController.h"

#include <functional>

#include "core/FrameCounter.h"
#include "core/GlobalSettingsManager.h"
#include "net/MessagePlaybackDevice.h"
#include "net/ServerMessageParser.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/GestureController.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "tutorial/demos/DemoOverlayUI.h"
#include "tutorial/demos/GestureDemos.h"
#include "world/HighlightController.h"
#include "world/MapRecords.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

namespace game {

// Defined here because the header only forward-declares ServerMessageParser, and the unique_ptr
// member needs the complete type to delete it.
DemoController::~DemoController() = default;

void DemoController::StartDemoSequence(const std::string& nextSceneName) {
    s_index = 0;
    auto& settings = GlobalSettingsManager::instance();
    // The level has to be read before the next line overwrites it with 0; GoToNextDemo puts it
    // back after the last demo.
    s_camLevel = settings.cameraSizeLevel();
    settings.SetCameraSizeLevel(0);
    s_nextSceneName = nextSceneName;
    engine::Engine::Current().scenes().LoadScene(kSceneName);
}

// With eight names, index 6 becomes 7 and the scene loads again, while 7 becomes 8 and the
// sequence ends. The index then stays at 8 until StartDemoSequence or Start resets it.
void DemoController::GoToNextDemo() {
    ++s_index;
    auto& scenes = engine::Engine::Current().scenes();
    if (s_index < static_cast<int>(s_names.size())) {
        scenes.LoadScene(kSceneName);
        return;
    }
    GlobalSettingsManager::instance().SetCameraSizeLevel(s_camLevel);
    scenes.LoadScene(s_nextSceneName);
}

// Doesn't leave the scene itself: it moves the index to the last demo and lets the current one
// finish in the usual way. Quitting at index 2 sets 7, so GoToNextDemo counts to 8 and takes the
// branch that restores the camera level.
void DemoController::Quit() {
    s_index = static_cast<int>(s_names.size()) - 1;
    if (auto* d = demo()) d->FinishDemo();
}

// Wires the scene together in a fixed order: the demo is initialized and the playback callback is
// set before StartDemo, so that replayed messages already have a parser, a map and a demo to
// reach.
void DemoController::Start() {
    auto& eng = engine::Engine::Current();
    m_parser = std::make_unique<ServerMessageParser>(*this);
    m_device = engine::Ref<MessagePlaybackDevice>(gameObject().AddComponent<MessagePlaybackDevice>());
    m_map = engine::Ref<WorldMap>(eng.FindObjectOfType<WorldMap>(true));
    WorldViewer* viewer = eng.FindObjectOfType<WorldViewer>(true);
    if (viewer) viewer->SetWorldMap(m_map.get());
    auto* interaction = InteractionManager::singleton();
    HighlightController* highlighter = nullptr;
    if (interaction) {
        highlighter = interaction->gameObject().AddComponent<HighlightController>();
        highlighter->SetViewer(viewer);
    } else {
        // Only an error, not an end: the demo still plays, but with a null highlighter and with no
        // gesture or command handlers connected.
        engine::LogError("gesture demo: the scene has no InteractionManager");
    }

    // Covers a scene that is loaded without StartDemoSequence, for instance when the index is
    // still 8 from a completed run.
    if (s_index < 0 || s_index >= static_cast<int>(s_names.size())) s_index = 0;
    RegisterGestureDemoTemplates();
    engine::GameObject* made = eng.scenes().Instantiate(s_names[s_index]);
    m_demo = engine::Ref<BaseDemoImpl>(made ? made->GetComponent<BaseDemoImpl>() : nullptr);
    BaseDemoImpl* shown = m_demo.get();
    if (!shown) {
        engine::LogError("gesture demo: no demo template \"" + s_names[s_index] + "\"");
        // Leaves before the callback is set and StartDemo is called, so nothing is started for an
        // unknown template.
        return;
    }
    shown->Initialize(m_map.get(), viewer, this, highlighter, m_device.get());

    if (interaction) {
        interaction->SetViewer(viewer);
        interaction->SetHighlightContoller(highlighter);
        auto* gestures = interaction->gameObject().AddComponent<GestureController>();
        gestures->SetWorldMap(m_map.get());
        interaction->SetGestureHandler(gestures);
        interaction->SetCommandHandler(shown);
    }
    m_device->SetPlaybackCallback([this](const std::string& text, const std::string& bytes) {
        // A recording is built-in data: a message that does not parse is reported and skipped.
        try {
            m_parser->Parse(nullptr, text, bytes);
        } catch (const std::exception& e) {
            engine::LogError(std::string("gesture demo: a recorded message was skipped: ") + e.what());
        }
    });
    // Finish advances the sequence. Next only asks the demo to finish, so the index is raised in
    // one place, by the finish callback; its lambda holds a Ref and checks it, because the demo
    // may be gone when the button is pressed.
    shown->StartDemo(
        s_index, static_cast<int>(s_names.size()), [] { GoToNextDemo(); },
        [demo = m_demo] {
            if (auto* d = demo.get()) d->FinishDemo();
        },
        [this] { Quit(); });
    auto& settings = GlobalSettingsManager::instance();
    if (!settings.gestureVideoPlayed()) settings.SetGestureVideoPlayed(true);
}

void DemoController::Update() { FrameCounter::Tick(); }

void DemoController::RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) {
    if (auto* m = map()) m->Commit(std::move(update));
}

void DemoController::RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) {
    if (auto* m = map()) m->Commit(std::move(update));
}

namespace {

// A null result makes the move and speech handlers drop their update; neither of them creates a
// player.
PlayerController* RealPlayer(int playerId) {
    auto* players = PlayerManager::singleton();
    return players ? players->GetRealPlayer(playerId) : nullptr;
}

}  // namespace

// The first status update of an id creates its player, so it has to come before the moves and
// speech of that player. The display id and age are read before the update is moved into Commit.
void DemoController::RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) {
    auto* players = PlayerManager::singleton();
    if (!players || !update) return;
    // Ids below -1 stand for their positive counterpart, so -5 becomes 5; -1 is kept as it is.
    const int id = playerId < -1 ? -playerId : playerId;
    PlayerController* p = players->GetRealPlayer(id);
    if (!p) {
        p = players->CreatePlayer(id, update->displayId, map(), update->age);
        if (!p) return;
    }
    p->Commit(std::move(update));
}

void DemoController::RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) {
    if (auto* p = RealPlayer(playerId)) {
        // The flag must be set before Commit, which takes the update over.
        update->demo = true;
        p->Commit(std::move(update));
    }
}

void DemoController::RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) {
    if (auto* p = RealPlayer(playerId)) p->Commit(std::move(update));
}

// The message carries no player id, so it goes to the self player and is dropped while there is
// none.
void DemoController::RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) {
    auto* players = PlayerManager::singleton();
    if (auto* self = players ? players->selfPlayer() : nullptr) self->Commit(std::move(update));
}

void DemoController::RecvFrameComplete() { FrameCounter::Tick(); }

BaseDemoImpl* DemoController::demo() const { return m_demo.get(); }
WorldMap* DemoController::map() const { return m_map.get(); }
MessagePlaybackDevice* DemoController::device() const { return m_device.get(); }

// ---- the scene and its templates

namespace {

template <typename Demo>
void RegisterDemo(engine::SceneManager& scenes, const std::string& name) {
    // The lambda runs at each Instantiate, long after this function has returned, so it captures
    // the name by value. It fills in the recording and the overlay name before returning the root,
    // which lets Start call Initialize straight away. A recording that can't be loaded becomes an
    // empty text.
    scenes.RegisterTemplate(name, [name](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create(name, parent);
        auto* demo = root->AddComponent<Demo>();
        demo->recording = engine::Engine::Current().resources().LoadText("GestureDemos/" + name).value_or("");
        demo->overlayTemplate = DemoOverlayUI::kTemplateName;
        return root;
    });
}

}  // namespace

void RegisterGestureDemoTemplates() {
    auto& scenes = engine::Engine::Current().scenes();
    // One template stands for the whole set, since all are registered together below. The names
    // must match the controller's list, because Start instantiates by those strings.
    if (scenes.HasTemplate("PickupObjectDemo")) return;
    DemoOverlayUI::RegisterTemplate();
    RegisterDemo<PickupObjectDemo>(scenes, "PickupObjectDemo");
    RegisterDemo<DropObjectDemo>(scenes, "DropObjectDemo");
    RegisterDemo<EatFoodDemo>(scenes, "EatFoodDemo");
    RegisterDemo<CraftObjectDemo>(scenes, "CraftObjectDemo");
    RegisterDemo<GeneralUseDemo>(scenes, "GeneralUseDemo");
    RegisterDemo<UseBasketDemo>(scenes, "UseBasketDemo");
    RegisterDemo<WearClothesDemo>(scenes, "WearClothesDemo");
    RegisterDemo<UseBackpackDemo>(scenes, "UseBackpackDemo");
}

// The controller is created last, as its Start looks for the map, the viewer, the player registry
// and the interaction manager made before it. A PlayerManager that already exists is kept.
void BuildGestureDemoScene(engine::Scene&) {
    BuildWorldScene();
    auto& eng = engine::Engine::Current();
    if (!eng.FindObjectOfType<PlayerManager>(true))
        engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    auto* interaction = engine::GameObject::Create("Interaction");
    interaction->AddComponent<InputController>();
    interaction->AddComponent<InteractionManager>();
    engine::GameObject::Create("DemoController")->AddComponent<DemoController>();
}

}  // namespace game
