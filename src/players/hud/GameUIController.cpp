#include "players/hud/GameUIController.h"

#include "core/FrameCounter.h"
#include "core/CultureManager.h"
#include "core/GameEventManager.h"
#include "core/settings/InGameSettingsUIController.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/HomeCompassController.h"
#include "players/hud/HudWidgets.h"
#include "world/WorldViewer.h"

namespace game {

GameUIController::GameUIController() = default;
GameUIController::~GameUIController() = default;

WorldViewer* GameUIController::viewer() const { return m_viewer.get(); }

void GameUIController::Awake() {
    m_meters.Awake();
    Show(waitingPanel, true);
    m_notices.Awake();
    m_companion.Awake();
}

void GameUIController::Initialize(const std::string& serverName, WorldViewer* viewer, bool tutorialMode,
                                  bool observerMode, bool blockNamingSelf, bool inPrivateServer,
                                  IFeatureCombo* featureCombo, std::function<void()> quitCB) {
    m_viewer = engine::Ref<WorldViewer>(viewer);
    m_mode = HudMode{serverName, tutorialMode, observerMode, inPrivateServer};
    m_naming.Initialize(blockNamingSelf);
    m_quitSessionCB = std::move(quitCB);
    m_speech.Initialize();
    m_objectInfo.GiveViewerToTransitionPreviewer();
    if (auto* compass = homeCompassController.get()) compass->SetViewer(viewer);
    m_notices.Initialize();
    m_featureCombo = featureCombo;
    if (m_mode.observer) {
        if (auto* panel = waitingPanel.get())
            if (auto* t = panel->GetComponentInChildren<engine::ui::Text>(true)) t->text = Tr::ui("Starting Observation...");
    }
    m_companion.Initialize();
    m_clipButton.Initialize();
    m_meters.Initialize();
    m_vote.Initialize();
}

void GameUIController::ListenToPlayers() {
    if (auto* players = PlayerManager::singleton())
        m_subs += players->playerGoneEvent.Subscribe([this](PlayerController* p) { m_playerSubs.Drop(p); });
    m_naming.Listen();
    m_objectInfo.Listen();
    m_meters.Listen();
    if (auto* events = GameEventManager::singleton())
        m_subs += events->playerBornEvent().Subscribe([this](PlayerController* p) { OnPlayerBorn(p); });
    m_observerControls.Listen();
    m_companion.Listen();
}

void GameUIController::Start() {
    ListenToPlayers();
    m_clipButton.Start();
    m_objectInfo.SetDescription("");
    WireCompass();
    if (auto* b = settingsButton.get()) m_subs += b->onClick().Subscribe([this] { SettingsButtonClicked(); });
    if (m_mode.observer) Show(homeCompass, false);
    m_naming.Start();
    m_observerControls.Start();
    m_objectInfo.Start();
    m_vote.Start();
    m_notices.Start();
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
}

void GameUIController::OnDestroy() {
    m_naming.OnDestroy();
    m_subs.Clear();
    m_playerSubs.Clear();
    m_objectInfo.OnDestroy();
    m_meters.OnDestroy();
    m_vote.OnDestroy();
    m_companion.OnDestroy();
    m_clipButton.OnDestroy();
    m_observerControls.OnDestroy();
    m_notices.OnDestroy();
}

engine::Routine GameUIController::CheckToHideWaitingPanel(int32_t tick) {
    co_await engine::Until([tick] { return FrameCounter::ticks() != tick; });
    co_await engine::EndOfFrame();
    Show(waitingPanel, false);
}

void GameUIController::ObservedTargetChanged(int) {
    m_meters.ObservedTargetChanged();
    m_objectInfo.SetDescription("");
    Show(waitingPanel, true);
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
    m_observerControls.ObservedTargetChanged();
}

void GameUIController::OnPlayerBorn(PlayerController* player) {
    if (!player) return;
    m_speech.OnPlayerBorn(player);
    auto* players = PlayerManager::singleton();
    if (m_mode.observer || !players || players->selfPlayer() != player) return;
    m_naming.OnSelfBorn(player);
    m_clipButton.OnSelfBorn(player);
}

// ---- the compass

void GameUIController::WireCompass() {
    auto swap = [this](HomeMarkerType type, const char* log) {
        return [this, type, log] {
            engine::LogInfo(log);
            if (auto* c = homeCompassController.get()) c->swapCompass(type);
        };
    };
    if (auto* b = homeCompassButton.get())
        m_subs += b->onClick().Subscribe(swap(HomeMarkerType::HomeMarker, "HomeCompassButtonClicked"));
    if (auto* b = rebirthCompassButton.get())
        m_subs += b->onClick().Subscribe(swap(HomeMarkerType::RebirthMarker, "RebirthCompassButtonClicked"));
    if (auto* b = ancientCompassButton.get())
        m_subs += b->onClick().Subscribe(swap(HomeMarkerType::AncientMarker, "AncientCompassButtonClicked"));
    if (auto* compass = homeCompassController.get())
        if (auto* players = PlayerManager::singleton()) compass->SetHomeMarker(&players->homeMarkers());
}

// ---- settings and quit

void GameUIController::SettingsButtonClicked() {
    if (!m_settingsController) {
        auto* root = settingsRoot.get();
        if (!root || inGameSettingsTemplate.empty()) return;
        auto* list = engine::ui::InstantiateUnder(inGameSettingsTemplate, root);
        if (!list) return;
        m_settingsController = engine::Ref<engine::GameObject>(list);
    }
    auto* list = m_settingsController.get()->GetComponent<InGameSettingsUIController>();
    if (!list) return;
    // Playing on a public server offers no quit button.
    list->Show(m_mode.observer || m_mode.privateServer, m_featureCombo, [] {}, [this] { Quit(); });
}

void GameUIController::Quit() {
    Show(m_settingsController, false);
    if (m_quitSessionCB) m_quitSessionCB();
}

}  // namespace game
