#pragma once
// The component that sends the player's commands to the game server. This part holds its connection handle
// and the login; the other commands come with the interaction layer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/net/IRemoteIOHandle.h"
#include "engine/Object.h"
#include "core/services/GameServerInfo.h"

namespace game {

class IFeatureCombo;

// The JSON record sent with the login, fields in their wire order.
struct LoginExtraParams {
    std::string firstLanguage;
    std::string secondLanguage;
    std::vector<std::string> entitlements;
    std::string version;
    std::string eventId, ticketId, signature;
    int mode = 0;
    int targetId = -1;
    std::string loginCode, loginHash;
    bool powerUser = false;
    bool ownAnyPrivateServer = false;
    std::vector<int> features;
    bool freeUser = false;
    bool desiresRebirth = false;
    int lifeScore = 0;

    // No white space, keys in declaration order, non-ASCII characters as \u escapes (the text is ASCII).
    std::string ToJson() const;
};

class CommandController : public engine::Component {
public:
    void SetIOHandle(std::shared_ptr<IRemoteIOHandle> handle) { m_sender = std::move(handle); }
    IRemoteIOHandle* sender() const { return m_sender.get(); }

    // Builds and sends "LOGIN". Nothing is sent (false, and a warning) without a connection, or when the account
    // has no password to sign with.
    bool Login(int sequenceNumber, bool tutorialMode, const std::optional<EventTicket>& ticket, bool observerMode,
               int observerTarget, const std::string& loginCode, const std::string& loginHash, bool powerUser,
               bool ownAnyPrivateServer, const IFeatureCombo& featureComb);

    // The login parameters as the session's state gives them.
    static LoginExtraParams MakeLoginParams(const std::optional<EventTicket>& ticket, bool observerMode,
                                            int observerTarget, const std::string& loginCode,
                                            const std::string& loginHash, bool powerUser, bool ownAnyPrivateServer,
                                            const IFeatureCombo& featureComb);
    // The whole login line (without the end mark).
    static std::string LoginLine(const std::string& userUid, const std::string& password, int sequenceNumber,
                                 bool tutorialMode, const LoginExtraParams& params);
    // Upper-case hexadecimal HMAC-SHA1 keyed with the password over the decimal sequence number and params.
    static std::string Sign(const std::string& password, int sequenceNumber, const std::string& params);

private:
    std::shared_ptr<IRemoteIOHandle> m_sender;
};

}  // namespace game
