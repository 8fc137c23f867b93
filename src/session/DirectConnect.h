#pragma once
// The way into a game without the lobby screen (the --connect HOST:PORT and --server NAME launch options):
// brings up the process-wide managers the session needs (settings, localization, account, perks, life score,
// the public servers, the configuration and the server descriptions), waits until the account request has
// ended and the perk holder has initialised, selects the server - a record for the address, or the one the
// head servers list under the name once the list arrived - and joins it through the lobby's hand-off.
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace game {

class GameServerManager;

class DirectConnect : public engine::Component {
public:
    static constexpr const char* kSceneName = "connect";

    std::string host;
    int port = 0;
    // Set for a listed server: its display name, or "*" for the first that can be joined.
    std::string listedName;
    // Set to watch a player's life (an observer session; -1: any player the server picks) instead of playing.
    std::optional<int> observeTarget;

    void Start() override;
    // Splits "HOST:PORT" at its last colon; false on anything else.
    static bool ParseAddress(const std::string& address, std::string& host, int& port);

    // Shown while the game scene loads.
    engine::Ref<engine::GameObject> waitingPanel;

private:
    engine::Routine Run();
    bool SelectListed(GameServerManager& servers);
};

// The scene of the direct way in for an address.
engine::SceneManager::Builder DirectConnectScene(const std::string& address,
                                                std::optional<int> observeTarget = std::nullopt);
// The scene of the way in to a listed server.
engine::SceneManager::Builder ListedServerScene(const std::string& name);

}  // namespace game
