#pragma once
// What the private-server panel needs of the screen that opens it (the lobby implements it): the hand-off of a
// joined server to the game session, and the ping of a server by host name or address, as the public server
// rows show it. The lobby includes the panel, so the panel reaches the lobby only through this.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"

namespace game {

struct PrivateServerInfo;

class IPrivateServerHost {
public:
    // Reports once: (0, milliseconds) on success, else (error code, 0).
    using PingReport = std::function<void(int error, int milliseconds)>;
    virtual ~IPrivateServerHost() = default;
    // Starts the game on that private server.
    virtual void JoinPrivateServer(std::shared_ptr<PrivateServerInfo> pserver) = 0;
    // A routine the caller awaits as part of its own.
    virtual engine::Routine PingPrivateServer(std::string address, PingReport report) = 0;
};

}  // namespace game
