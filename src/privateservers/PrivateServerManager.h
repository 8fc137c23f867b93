#pragma once
// The registry of the user's own private servers, as far as the game session reads it. (Fetching the profile
// from the private-server root service and the friend servers come with the private-server panel.)
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "privateservers/PrivateServerInfo.h"

namespace game {

class PrivateServerManager : public Singleton<PrivateServerManager, SingletonRule::FirstAwakeKept> {
public:


    // Some own server is initialised and not expired.
    bool hasAnyValidPrivateServer() const;
    // Some own server is initialised, not expired and of private type 1.
    bool hasAnyValidNormalFriendServer() const;

    std::vector<std::shared_ptr<PrivateServerInfo>>& ownServers() { return m_ownServers; }

private:
    std::vector<std::shared_ptr<PrivateServerInfo>> m_ownServers;
};

}  // namespace game
