#pragma once
// The player's account for the whole process: the user id (derived from the publisher login and stored), the
// account password and the game configuration (both from the head server, kept in memory only).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/Singleton.h"
#include "engine/Routine.h"

namespace game {

class HeadServerWebRequest;

class AccountManager : public Singleton<AccountManager, SingletonRule::FirstAwakeKept> {
public:
    static constexpr const char* kUserUidTag = "UserUid";


    const std::optional<std::string>& userUid() const { return m_userUid; }
    // Stores the id under "UserUid" (saved at once) unless it is none.
    void SetUserUid(const std::optional<std::string>& uid);
    const std::optional<std::string>& userPwd() const { return m_userPwd; }
    const std::optional<GameConfig>& gameConfig() const { return m_gameConfig; }
    // What the account is entitled to (sent with the game login).
    const std::vector<std::string>& entitlements() const { return m_entitlements; }
    bool processing() const { return m_processing; }

    void Start() override;

    // The user id for a login channel and id (empty id: a stored id stays, else a new fallback id).
    static std::string DeriveUserUid(const std::string& channelName, const std::string& loginId);

private:
    engine::Routine ObtainAccount();
    void ProcessRequestResult(const HeadServerWebRequest& request);

    std::optional<std::string> m_userUid;
    std::optional<std::string> m_userPwd;
    std::optional<GameConfig> m_gameConfig;
    std::vector<std::string> m_entitlements;
    bool m_processing = true;
    int m_triedHead = 0;
};

}  // namespace game
