#pragma once
// The lobby's main component. Every way into the scene "game" goes through one of its hand-off operations:
// they set the hand-off fields of GameServerManager, show the waiting panel and load "game", where the game
// session reads the fields. (The lobby's panels, start-up and buttons build on this.)
#include <memory>
#include <string>

#include "engine/Object.h"

namespace game {

struct GameServerInfo;
struct PrivateServerInfo;

class LobbyUIController : public engine::Component {
public:
    static constexpr const char* kGameScene = "game";

    // Covers the lobby while the game scene loads; its first text shows what is being started.
    engine::Ref<engine::GameObject> waitingPanel;

    // The server browser's play and rebirth buttons, once a server is selected.
    void JoinSelectedPublicServer();
    void RebirthOnSelectedPublicServer();
    // The private-server panel; nothing for none.
    void JoinPrivateServer(std::shared_ptr<PrivateServerInfo> pserver);
    // The lineage viewer's observe action and the random observe.
    void ObserveGame(int targetPlayerId, std::shared_ptr<PrivateServerInfo> pserver, bool enableBanish,
                     std::shared_ptr<GameServerInfo> pubServerOverride);
    void OnRandomObserveClicked();
    // The common last step of the two public entry points.
    void JoinPublicServer();

private:
    void ShowWaitingPanel(const std::string* text);
};

}  // namespace game
