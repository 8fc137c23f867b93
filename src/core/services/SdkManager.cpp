/*
 * Serves a login from a locally stored id: ForcePlayerLogin loads or makes it, and
 * IsPlayerLoggedIn hands it out only afterwards.
 */
#include "core/services/SdkManager.h"

#include "core/Guid.h"
#include "engine/Engine.h"

namespace game {

bool SdkManager::IsPlayerLoggedIn(std::string& channelName, std::string& uuid) const {
    if (!m_loggedIn) {
        channelName.clear();
        uuid.clear();
        return false;
    }
    channelName = kChannelName;
    uuid = m_loginId;
    return true;
}

void SdkManager::ForcePlayerLogin(std::function<void(bool)> onLoginSucc) {
    auto& prefs = engine::Engine::Current().prefs();
    m_loginId = prefs.GetString(kLoginIdTag, "");
    // Only a missing or empty id is replaced and saved; an existing one is kept.
    if (m_loginId.empty()) {
        m_loginId = NewGuid();
        prefs.SetString(kLoginIdTag, m_loginId);
        prefs.Save();
    }
    m_loggedIn = true;
    if (onLoginSucc) onLoginSucc(true);
}

}  // namespace game
