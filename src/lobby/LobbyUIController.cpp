#include "lobby/LobbyUIController.h"

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Text.h"
#include "lobby/GameServerManager.h"
#include "privateservers/PrivateServerInfo.h"

namespace game {

namespace {

constexpr float kLongToast = 3.5f;

GameServerManager& Servers() { return *GameServerManager::Instance(); }

void LoadGame() { engine::Engine::Current().scenes().LoadScene(LobbyUIController::kGameScene); }

}  // namespace

void LobbyUIController::JoinSelectedPublicServer() {
    auto& m = Servers();
    m.privateServer.reset();
    m.publicServer = m.selected();
    m.isObserverMode = false;
    m.isRebirthDesired = false;
    m.observeTargetId = -1;
    JoinPublicServer();
}

void LobbyUIController::RebirthOnSelectedPublicServer() {
    auto& m = Servers();
    m.privateServer.reset();
    m.publicServer = m.selected();
    m.isObserverMode = false;
    m.isRebirthDesired = true;
    m.observeTargetId = -1;
    JoinPublicServer();
}

void LobbyUIController::JoinPublicServer() {
    // (The old gesture demos that could come first are never entered in this client.)
    ShowWaitingPanel(nullptr);
    LoadGame();
}

void LobbyUIController::JoinPrivateServer(std::shared_ptr<PrivateServerInfo> pserver) {
    if (!pserver) return;
    auto& m = Servers();
    m.privateServer = std::move(pserver);
    m.publicServer.reset();
    m.isObserverMode = false;
    m.isRebirthDesired = true;
    m.observeTargetId = -1;
    ShowWaitingPanel(nullptr);
    LoadGame();
}

void LobbyUIController::ObserveGame(int targetPlayerId, std::shared_ptr<PrivateServerInfo> pserver, bool enableBanish,
                                    std::shared_ptr<GameServerInfo> pubServerOverride) {
    auto& m = Servers();
    m.privateServer = std::move(pserver);
    m.publicServer = pubServerOverride ? std::move(pubServerOverride) : m.selected();
    m.isObserverMode = true;
    m.isRebirthDesired = false;
    m.observeTargetId = targetPlayerId;
    m.enableObserverBanish = enableBanish;
    const std::string text = Tr::ui("Starting Observation...");
    ShowWaitingPanel(&text);
    LoadGame();
}

void LobbyUIController::OnRandomObserveClicked() {
    auto server = Servers().PickRandomServerToObserve();
    if (!server) {
        engine::ui::Dialogs::ShowToast(Tr::ui("No one to observe"), kLongToast);
        return;
    }
    ObserveGame(-1, nullptr, false, std::move(server));
}

void LobbyUIController::ShowWaitingPanel(const std::string* text) {
    auto* panel = waitingPanel.get();
    if (!panel) return;
    if (text)
        if (auto* t = panel->GetComponentInChildren<engine::ui::Text>(true)) t->text = *text;
    panel->SetActive(true);
}

}  // namespace game
