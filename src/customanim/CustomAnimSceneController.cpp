/*
 * Builds the clip editor's scene in two steps: a builder function makes the bare world (camera,
 * catalogue, map, canvas) and adds the controller, whose start routine then fills it. That routine
 * waits a frame twice, first before making the character, panel and puppet, then before the file
 * list. Panel, puppet and list are looked up in the scene first and made from their templates when
 * absent. The order matters, because the puppet hangs under the panel and the panel is handed both
 * puppet and list; the ready flag is set after that.
 */
#include "customanim/CustomAnimSceneController.h"

#include <algorithm>
#include <random>

#include "core/GlobalSettingsManager.h"
#include "core/PreUpdateManager.h"
#include "customanim/CustomAnimEditingUIController.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "customanim/CustomAnimTemplates.h"
#include "customanim/RagdollUIController.h"
#include "engine/Graphics.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Templates.h"
#include "players/PlayerController.h"
#include "world/MapRecords.h"
#include "world/NudityController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectBoard.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

namespace game {

const std::vector<int> CustomAnimSceneController::kPersonIds = {
    10045, 10046, 10047, 10048, 1007, 1008, 1009, 1010, 1628,  1629,  19,    2403,  2404, 2462,
    2464,  347,   350,   351,   352,  353,  354,  355,  10900, 10901, 10902, 10903, 10904};

// Maps the height to width ratio, clamped to 1.3 to 1.78, linearly onto the scale. A 1000 by 1540
// screen has ratio 1.54, so t is 0.5 and the scale 1.6. A width of zero or less counts as ratio
// 1.3 and gives 1.4.
float CustomAnimSceneController::PuppetScale(float width, float height) {
    const float r = width > 0 ? std::clamp(height / width, 1.3f, 1.78f) : 1.3f;
    const float t = (r - 1.3f) / (1.78f - 1.3f);
    return 1.4f + (1.8f - 1.4f) * t;
}

void CustomAnimSceneController::Start() { StartRoutine(StartUp()); }

void CustomAnimSceneController::OnDestroy() {
    auto& settings = GlobalSettingsManager::instance();
    // StartUp turns the screen to portrait without writing the setting, so the stored mode is
    // still the earlier one and is set again from itself.
    settings.SetOrientationMode(settings.orientationMode());
}

ObjectController* CustomAnimSceneController::MakeCharacter() {
    auto* catalogue = ObjectManager::singleton();
    if (!catalogue) return nullptr;
    std::random_device seed;
    std::uniform_int_distribution<size_t> pick(0, kPersonIds.size() - 1);
    const size_t first = pick(seed);
    // Walks the whole list once from a random start and wraps at its end: with 27 kinds and a
    // start of 25 it tries 25, 26, 0, 1 and so on. Null means that no kind could be created.
    for (size_t i = 0; i < kPersonIds.size(); ++i) {
        const int id = kPersonIds[(first + i) % kPersonIds.size()];
        if (auto* obj = catalogue->CreateNewObject(id, m_map.get(), false)) return obj;
    }
    engine::LogError("The clip editor found no person kind in the catalogue for its character.");
    return nullptr;
}

engine::Routine CustomAnimSceneController::StartUp() {
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    co_await engine::NextFrame();

    auto& eng = engine::Engine::Current();
    // Looked up before the character is made, since MakeCharacter places it on this map.
    m_map = engine::Ref<WorldMap>(eng.FindObjectOfType<WorldMap>());
    if (auto* character = MakeCharacter()) {
        m_playerObject = engine::Ref<ObjectController>(character);
        if (auto* player = character->GetComponent<PlayerController>()) engine::GameObject::DestroyComponent(player);
        auto* nudity = character->gameObject().AddComponent<NudityController>();
        nudity->SetNudity(GlobalSettingsManager::instance().nudityInGame());
        character->gameObject().AddComponent<CustomAnimPlaybackWrapper>();
        // The clip player ends a clip when the type leaves free, so the character is kept in free
        // for previews.
        character->SetAnimationType(EAnimType::free);
        character->SetCurrentAge(20);
    }
    auto* panel = eng.FindObjectOfType<CustomAnimEditingUIController>(true);
    if (!panel) {
        auto* made = engine::ui::InstantiateUnder(uiControllerPrefab, uiRoot.get());
        panel = made ? made->GetComponent<CustomAnimEditingUIController>() : nullptr;
    }
    m_uiController = engine::Ref<CustomAnimEditingUIController>(panel);
    // Without a panel there is no parent for the puppet or the list, so ready() stays false. A
    // missing puppet or list does not stop the setup: the panel is then handed null for it.
    if (!panel) {
        engine::LogError("The clip editor has no editing panel.");
        co_return;
    }
    auto* ragdoll = eng.FindObjectOfType<RagdollUIController>(true);
    if (!ragdoll) {
        auto* made = engine::ui::InstantiateUnder(ragdollPrefab, panel->ragdollPanel.get());
        ragdoll = made ? made->GetComponent<RagdollUIController>() : nullptr;
    } else if (auto* where = panel->ragdollPanel.get()) {
        ragdoll->gameObject().SetParent(where, false);
    }
    if (ragdoll) {
        ragdoll->SetCharacterObject(m_playerObject.get());
        const engine::Vec2Int screen = engine::ui::Canvas::ScreenSize();
        ragdoll->SetScale(PuppetScale(static_cast<float>(screen.x), static_cast<float>(screen.y)));
    }
    co_await engine::NextFrame();

    auto* selector = eng.FindObjectOfType<CustomAnimSelectionUIController>(true);
    if (!selector) {
        auto* made = engine::ui::InstantiateUnder(selectorPrefab, &panel->gameObject());
        selector = made ? made->GetComponent<CustomAnimSelectionUIController>() : nullptr;
    }
    // The list goes first, so its opening selection is made before the panel receives it.
    if (selector) selector->Initialize();
    panel->Initialize(ragdoll, selector);
    m_ready = true;
}

void BuildCustomAnimatorScene(engine::Scene&) {
    // StartUp makes its pieces from templates by name, so these must be registered before the
    // controller runs.
    RegisterCustomAnimTemplates();
    InstallWorldSortingLayers();
    if (auto* store = CustomAnimManager::Instance(); store && !store->initialized()) store->Initialize();
    auto* camObj = engine::GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 2.5f;
    cam->backgroundColor = engine::Color(0.42f, 0.62f, 0.36f, 1);
    // The character (at the origin) shows in the top right, beside the puppet and above the tracks.
    camObj->SetPosition({-1.75f, -0.6f, -10});
    engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    auto* managers = engine::GameObject::Create("ObjectManager");
    managers->AddComponent<ObjectManager>();
    managers->AddComponent<TransitionManager>();
    auto* map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
    // A few plain cells for the character to stand on.
    auto ground = std::make_shared<MapChunkUpdate>();
    // Seven cells from -3 reach to 3 on both axes, which puts the character's origin in the
    // middle. The 49 entries below are 7 times 7, so the loop's count must change with the chunk's
    // size.
    ground->wdPosX = -3;
    ground->wdPosY = -3;
    ground->chunkWidth = 7;
    ground->chunkHeight = 7;
    std::string cells;
    for (int i = 0; i < 49; ++i) cells += (i ? " " : "") + std::string("0:0:0");
    ground->chunkData = cells;
    map->Commit(ground);
    auto* canvas = engine::ui::CreateCanvas("Canvas");
    auto* controller = engine::GameObject::Create("CustomAnimScene")->AddComponent<CustomAnimSceneController>();
    // Set after the component is added, which is in time: StartUp reads it after its first wait.
    controller->uiRoot = engine::Ref<engine::GameObject>(&canvas->gameObject());
}

}  // namespace game
