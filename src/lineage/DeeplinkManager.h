#pragma once
// The deep links the client was opened with: a link to a life in a family tree ("lineage"), kept until the lobby
// takes it; an event ticket ("ticket"), handed to the public-server manager once that manager exists; an
// invitation to a private server ("privateServer"), ignored. It also shares links: a lineage link and an
// invitation to an own private server. The links come from a deep-link service; on the desktop that is the link
// given in the setting "DeepLink" (for example through --set), written as a query string
// ("version=v1&action=ticket&eventId=spring&expireDate=2027-01-01"), or else the file named by the setting
// "DeepLinkFile" (the same query string, or one "key=value" a line). A shared link is appended to the capture
// file named by "DeepLinkShareFile" (default: "shared-links.jsonl" in the data folder), one JSON object a line
// with the link's values in the order sent.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // Offers a link made of these control parameters (in this order) to the user; done gets the outcome and an
    // error text (none on success).
    using Shared = std::function<void(bool ok, const std::optional<std::string>& error)>;
    virtual void Share(const std::vector<std::pair<std::string, std::string>>& controlParameters, Shared done) = 0;
};

// The desktop's service: the setting "DeepLink" (else the file "DeepLinkFile") as both the metadata and the
// control parameters; shares go to the capture file.
class SettingDeepLinkService : public IDeepLinkService {
public:
    static constexpr const char* kSetting = "DeepLink";
    static constexpr const char* kFileSetting = "DeepLinkFile";
    static constexpr const char* kShareFileSetting = "DeepLinkShareFile";
    static constexpr const char* kDefaultShareFile = "shared-links.jsonl";
    void StartSession(Receiver receiver) override;
    void Share(const std::vector<std::pair<std::string, std::string>>& controlParameters, Shared done) override;
    // "a=1&b=x%20y" -> {a: 1, b: x y}; pieces without "=" are left out. Line breaks separate pieces too.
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
    // A received invitation, once; nothing fills it, so it answers false and clears out.
    bool TryPopReceivedPrivateServerInfo(Values& out);

    void ShareLineageLink(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    // An invitation to an own private server; ownerUid is the sharing account's id. serverName as stored
    // (base64 of UTF-8).
    void SharePrivateServerLink(const std::string& ownerUid, const std::string& serverId,
                                const std::string& privateType, const std::string& loginCode,
                                const std::string& serverName);

private:
    engine::Routine InstallEventTicket(std::string eventId, std::optional<std::string> ticketId,
                                       std::optional<std::string> signature, std::optional<std::string> description,
                                       std::optional<std::string> expireDate);
    void Share(const std::vector<std::pair<std::string, std::string>>& values);
    std::optional<LineageInfo> m_receivedLineageInfo;
    Values m_receivedPrivateServerInfo;
};

}  // namespace game
