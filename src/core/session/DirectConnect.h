#pragma once
// The way into a game without the lobby (the --connect HOST:PORT launch option): brings up the process-wide
// managers the session needs (settings, localization, account, perks, life score, the server hand-off), waits
// until the account request has ended and the perk holder has initialised, hands a public server record for
// the address to the session and loads "game".
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace game {

class DirectConnect : public engine::Component {
public:
    static constexpr const char* kSceneName = "connect";

    std::string host;
    int port = 0;

    void Start() override;
    // Splits "HOST:PORT" at its last colon; false on anything else.
    static bool ParseAddress(const std::string& address, std::string& host, int& port);

private:
    engine::Routine Run();
};

// The scene of the direct way in for an address.
engine::SceneManager::Builder DirectConnectScene(const std::string& address);

}  // namespace game
