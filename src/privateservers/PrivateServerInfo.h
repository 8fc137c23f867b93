#pragma once
// One private server as the game session reads it: the stored part's login code and the live part (its status
// record with address and port, and the login hash), none until the server's status is known.
#include <memory>
#include <optional>
#include <string>

#include "core/services/GameServerInfo.h"

namespace game {

struct PrivateServerDynamic {
    GameServerInfo status;
    std::string loginHash;
};

struct PrivateServerInfo {
    std::string loginCode;
    // Private type as stored: 0 a solo play server, 1 a named server shared with friends.
    int privateType = 0;
    bool initialized = false;
    bool expired = false;
    std::shared_ptr<PrivateServerDynamic> dynamic;
};

}  // namespace game
