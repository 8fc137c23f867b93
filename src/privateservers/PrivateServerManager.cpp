#include "privateservers/PrivateServerManager.h"

#include "engine/Engine.h"

namespace game {

bool PrivateServerManager::hasAnyValidPrivateServer() const {
    for (auto& s : m_ownServers)
        if (s && s->initialized && !s->expired) return true;
    return false;
}

bool PrivateServerManager::hasAnyValidNormalFriendServer() const {
    for (auto& s : m_ownServers)
        if (s && s->initialized && !s->expired && s->privateType == 1) return true;
    return false;
}

}  // namespace game
