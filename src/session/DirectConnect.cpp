/*
 * Builds a small connecting scene and runs one routine in it that picks a server and then starts
 * playing or watching. The scene builders fill in either an address or a listed name, and Run
 * takes its branch by whether listedName is empty. Both branches leave their choice in
 * GameServerManager as the selected server before the lobby controller takes over.
 */
#include "session/DirectConnect.h"


#include "core/NumberText.h"
#include "core/services/AccountManager.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "lobby/ConfigManager.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyUIController.h"
#include "lobby/ServerExtraInfoManager.h"
#include "core/perks/FeatureManager.h"
#include "core/perks/LifeScoreManager.h"
#include "core/publisher/SdkManager.h"
#include "privateservers/PrivateServerManager.h"

namespace game {

// Writes host and port only on success, so a failed call leaves the caller's values as they were.
// "localhost:8005" gives "localhost" and 8005, while "localhost:70000" fails the range check.
// Searching from the end keeps earlier colons in the host: "::1:8005" gives "::1" and 8005.
bool DirectConnect::ParseAddress(const std::string& address, std::string& host, int& port) {
    auto c = address.rfind(':');
    if (c == std::string::npos) return false;
    const auto p = ReadNumber<int>(std::string_view(address).substr(c + 1));
    if (!p || *p < 0 || *p > 65535) return false;
    host = address.substr(0, c);
    port = *p;
    return true;
}

void DirectConnect::Start() { StartRoutine(Run()); }

// The order counts: the configuration and the server descriptions are brought up only after the
// account request has ended, and no server is selected before the perks have initialised. Each
// wait gives the frame back to the engine instead of blocking it.
engine::Routine DirectConnect::Run() {
    GlobalSettingsManager::instance();
    CultureManager::instance();
    SdkManager::Instance();
    auto& account = *AccountManager::Instance();
    auto& servers = *GameServerManager::Instance();
    PrivateServerManager::CreateIfNotExist();
    while (account.processing()) co_await engine::NextFrame();
    ConfigManager::CreateIfNotExist();
    ServerExtraInfoManager::CreateIfNotExist();
    auto& perks = *FeatureManager::Instance();
    LifeScoreManager::CreateIfNotExist();
    while (perks.initializing()) co_await engine::NextFrame();
    if (listedName.empty()) {
        auto direct = std::make_shared<GameServerInfo>(GameServerInfo::ForAddress(host, port));
        // The list is replaced by this single record first, so the id selected next is that of a
        // listed server.
        servers.SetRawServerList(GameServerManager::ServerList{direct});
        servers.SelectServer(direct->serverId);
    } else {
        // The list of the refresh the manager started when it came up.
        co_await engine::Until([&servers] {
            // A failed refresh ends the wait too, or the routine would hang here; SelectListed
            // then decides with whatever list there is.
            return servers.refreshState() == GameServerManager::ERefreshState::Succeeded ||
                   servers.refreshState() == GameServerManager::ERefreshState::Failed;
        });
        if (!SelectListed(servers)) {
            engine::LogError("The head servers list no server that can be joined under the name " + listedName);
            engine::Engine::Current().Quit();
            co_return;
        }
        // Its description, as its row in the server browser would fetch it (the session shows its name).
        if (auto chosen = servers.selected(); chosen && chosen->extraAddr) {
            // The callback and the wait below share this flag through copies of the pointer, so it
            // lives as long as either needs it. An error sets it as well: a description that can't
            // be fetched costs a warning, not the join.
            auto answered = std::make_shared<bool>(false);
            ServerExtraInfoManager::Instance()->RetrieveExtraInfo(
                chosen->extraAddr, chosen->extraCheckSum,
                [answered](const std::optional<ServerExtraInfo>&, const std::optional<std::string>& error) {
                    if (error) engine::LogWarning("Fail to retrieve extra info: " + *error);
                    *answered = true;
                });
            auto isAnswered = [answered] { return *answered; };
            co_await engine::Until(isAnswered);
        }
    }
    auto* lobby = gameObject().AddComponent<LobbyUIController>();
    lobby->waitingPanel = waitingPanel;
    // Tests whether a target was given, not its value, so 0 and -1 both lead to watching.
    if (observeTarget)
        lobby->ObserveGame(*observeTarget, nullptr, false, nullptr);
    else
        lobby->JoinSelectedPublicServer();
}

// Takes the first match in list order and returns the result of selecting it, without trying later
// entries. With "*" and a list of one offline server followed by two online ones, the second entry
// is chosen.
bool DirectConnect::SelectListed(GameServerManager& servers) {
    if (!servers.serverList()) return false;
    for (auto& s : *servers.serverList()) {
        const bool joinable = s->online() == int(GameServerInfo::EOnline::Online) && !s->shutdown && !s->isDummy();
        if (joinable && (listedName == "*" || s->DisplayName() == listedName)) return servers.SelectServer(s->serverId);
    }
    return false;
}

namespace {

// The scene's look: a backdrop with "Connecting to server..." (the waiting panel of the hand-off).
DirectConnect* MakeConnectScene() {
    auto* canvas = engine::ui::CreateCanvas("ConnectCanvas");
    auto* panel = engine::ui::CreatePanel("Backdrop", &canvas->gameObject(), engine::Color(0.08f, 0.08f, 0.1f, 1));
    panel->rectTransform()->Stretch();
    auto* text = engine::ui::CreateText("Status", &panel->gameObject(), Tr::ui("Connecting to server..."), 28);
    text->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 60});
    auto* dc = engine::GameObject::Create("DirectConnect")->AddComponent<DirectConnect>();
    dc->waitingPanel = engine::Ref<engine::GameObject>(&panel->gameObject());
    return dc;
}

}  // namespace

// The name must not be empty, since Run would then take the address branch. It is captured by
// value because the builder runs after this call has returned.
engine::SceneManager::Builder ListedServerScene(const std::string& name) {
    return [name](engine::Scene&) { MakeConnectScene()->listedName = name; };
}

engine::SceneManager::Builder DirectConnectScene(const std::string& address, std::optional<int> observeTarget) {
    return [address, observeTarget](engine::Scene&) {
        auto* dc = MakeConnectScene();
        dc->observeTarget = observeTarget;
        if (!DirectConnect::ParseAddress(address, dc->host, dc->port))
            engine::LogError("The address to connect to is not HOST:PORT: " + address);
    };
}

}  // namespace game
