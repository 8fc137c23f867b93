/*
 * Turns an address into a running game session. DirectConnectScene builds a status screen and a
 * DirectConnect component and fills its host and port; the component's Start then runs a routine
 * that brings the managers up, polls two of them frame by frame, writes the server record into
 * GameServerManager and loads the game scene. The address has to be parsed before the routine
 * builds that record, since host and port are read there.
 */
#include "core/session/DirectConnect.h"

#include <charconv>

#include "core/AccountManager.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "lobby/GameServerManager.h"
#include "platform/FeatureManager.h"
#include "core/services/LifeScoreManager.h"
#include "core/services/SdkManager.h"
#include "privateservers/PrivateServerManager.h"

namespace game {

// The port is what follows the last colon, so "::1:8000" gives host "::1" and port 8000. The
// number must use up the whole tail: "h:80x" and "h:" fail, and so does "h:70000". host and port
// are written only on success.
bool DirectConnect::ParseAddress(const std::string& address, std::string& host, int& port) {
    auto c = address.rfind(':');
    if (c == std::string::npos) return false;
    int p = 0;
    const char* b = address.data() + c + 1;
    const char* e = address.data() + address.size();
    auto r = std::from_chars(b, e, p);
    if (r.ec != std::errc() || r.ptr != e || p < 0 || p > 65535) return false;
    host = address.substr(0, c);
    port = p;
    return true;
}

void DirectConnect::Start() { StartRoutine(Run()); }

engine::Routine DirectConnect::Run() {
    GlobalSettingsManager::instance();
    CultureManager::instance();
    SdkManager::Instance();
    auto& account = AccountManager::CreateIfMissing();
    auto& servers = GameServerManager::CreateIfMissing();
    PrivateServerManager::CreateIfMissing();
    while (account.processing()) co_await engine::NextFrame();
    auto& perks = FeatureManager::CreateIfMissing();
    LifeScoreManager::CreateIfMissing();
    while (perks.initializing()) co_await engine::NextFrame();
    // The private record is dropped and the observer and rebirth fields are reset, so that no
    // earlier choice carries over into this session.
    servers.privateServer.reset();
    servers.publicServer = std::make_shared<GameServerInfo>(GameServerInfo::ForAddress(host, port));
    servers.isObserverMode = false;
    servers.isRebirthDesired = false;
    servers.observeTargetId = -1;
    engine::Engine::Current().scenes().LoadScene("game");
}

engine::SceneManager::Builder DirectConnectScene(const std::string& address) {
    return [address](engine::Scene&) {
        auto* canvas = engine::ui::CreateCanvas("ConnectCanvas");
        auto* panel = engine::ui::CreatePanel("Backdrop", &canvas->gameObject(), engine::Color(0.08f, 0.08f, 0.1f, 1));
        panel->rectTransform()->Stretch();
        auto* text = engine::ui::CreateText("Status", &panel->gameObject(), Tr::ui("Connecting to server..."), 28);
        text->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 60});
        auto* dc = engine::GameObject::Create("DirectConnect")->AddComponent<DirectConnect>();
        if (!DirectConnect::ParseAddress(address, dc->host, dc->port))
            engine::LogError("The address to connect to is not HOST:PORT: " + address);
    };
}

}  // namespace game
