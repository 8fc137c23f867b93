#pragma once
// The deep links the client was opened with: a link to a life in a family tree ("lineage"), kept until the lobby
// takes it; an event ticket ("ticket"), handed to the public-server manager once that manager exists; an
// invitation to a private server ("privateServer"), ignored. The links come from a deep-link service; on the
// desktop that is the link given in the setting "DeepLink" (for example through --set), written as a query
// string: "version=v1&action=ticket&eventId=spring&expireDate=2027-01-01".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "engine/Routine.h"

namespace game {

class IDeepLinkService {
public:
    using Values = std::map<std::string, std::string>;
    // Called once for the link that opened the client: its custom metadata, its control parameters (both
    // empty without a link) and an error text (none on success).
    using Receiver = std::function<void(const Values& metadata, const Values& control, const std::optional<std::string>& error)>;
    virtual ~IDeepLinkService() = default;
    virtual void StartSession(Receiver receiver) = 0;
};

// The desktop's service: the setting "DeepLink" as both the metadata and the control parameters.
class SettingDeepLinkService : public IDeepLinkService {
public:
    static constexpr const char* kSetting = "DeepLink";
    void StartSession(Receiver receiver) override;
    // "a=1&b=x%20y" -> {a: 1, b: x y}; pieces without "=" are left out.
    static Values ParseQuery(const std::string& query);
};

class DeeplinkManager : public Singleton<DeeplinkManager, SingletonRule::FirstAwakeKept> {
public:
    struct LineageInfo {
        int32_t playerId = 0;
        std::string serverId, lineageId;
    };
    using Values = IDeepLinkService::Values;

    void Start() override;
    // The received lineage link, once.
    std::optional<LineageInfo> TryPopReceivedLineageInfo();
    // The session's callback.
    void OnReceive(const Values& metadata, const Values& control, const std::optional<std::string>& error);
    void OnReceiveLineageLink(const Values& values);
    void OnReceiveTicket(const Values& values);
    void OnReceivePrivateServerLink(const Values&) {}

private:
    engine::Routine InstallEventTicket(std::string eventId, std::optional<std::string> ticketId,
                                       std::optional<std::string> signature, std::optional<std::string> description,
                                       std::optional<std::string> expireDate);
    std::optional<LineageInfo> m_receivedLineageInfo;
};

}  // namespace game
