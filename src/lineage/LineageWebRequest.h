#pragma once
// One request to the lineage server: plain HTTP GET of "/?action=...", 30 s time-out, the reply read (on the
// worker thread that completes the exchange) into the request's own reply record, its records decoded. Each
// lineage has its own host; the host names, the port and the address they resolve to are settings:
//
//   LineageServerHost         the common lineage host (for an empty lineage id)
//   LineageServerHostPattern  the host of a lineage, "{0}" standing for the lineage id
//   LineageServerPort         7700
//   LineageServerAddress      when set, the address every lineage host is resolved to (no name lookup)
//
// A lineage id that is not made of ASCII letters, digits and "-" names no host: such a request is not sent and
// ends failed. Usage: auto r = LineageWebRequest::GetSingleLifeLog(7, "s1", ""); await !r->keepWaiting().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseWebRequest.h"
#include "lineage/LifeLog.h"

namespace game {

class LineageWebRequest : public BaseWebRequest {
public:
    enum class ERequestType { GetLifeKeys = 0, GetSingleLifeLog = 1, GetLifeLogWithDirectChildren = 2,
                              GetDeepestChildren = 3, FindTopMostAncestor = 4 };
    static constexpr int kTimeout = 30000;
    static constexpr const char* kHostSetting = "LineageServerHost";
    static constexpr const char* kHostPatternSetting = "LineageServerHostPattern";
    static constexpr const char* kPortSetting = "LineageServerPort";
    static constexpr const char* kAddressSetting = "LineageServerAddress";
    static constexpr const char* kDefaultHost = "lineage.hearthgrid.invalid";
    static constexpr const char* kDefaultHostPattern = "lineage-{0}.hearthgrid.invalid";
    static constexpr int kDefaultPort = 7700;

    static std::shared_ptr<LineageWebRequest> GetSingleLifeLog(int32_t playerId, const std::string& serverId,
                                                               const std::string& lineageId);
    static std::shared_ptr<LineageWebRequest> GetLifeLogWithDirectChildren(int32_t playerId, const std::string& serverId,
                                                                           const std::string& lineageId);
    static std::shared_ptr<LineageWebRequest> GetDeepestChildren(int32_t playerId, const std::string& serverId,
                                                                 const std::string& lineageId);
    static std::shared_ptr<LineageWebRequest> FindTopMostAncestor(int32_t playerId, const std::string& serverId,
                                                                  const std::string& lineageId);
    static std::shared_ptr<LineageWebRequest> GetLifeKeys(const std::string& userKey, const std::string& lineageId);

    // "http://HOST:PORT/" of the lineage; none when the lineage id names no host.
    static std::optional<std::string> GetServerURL(const std::string& lineageId);
    // The host of the lineage; none when the lineage id names no host.
    static std::optional<std::string> HostOf(const std::string& lineageId);

    ERequestType type() const { return m_type; }
    // Read once the request has finished.
    const std::optional<LineageLogsResponse>& logs() const { return m_logs; }
    const std::optional<LineageKeysResponse>& keys() const { return m_keys; }

    explicit LineageWebRequest(ERequestType type, std::string languageCode)
        : m_type(type), m_languageCode(std::move(languageCode)) {}

protected:
    void OnRecvResponse(const std::string& response) override;

private:
    static std::shared_ptr<LineageWebRequest> Send(ERequestType type, const std::string& lineageId,
                                                   const std::string& query);
    static std::shared_ptr<LineageWebRequest> SendLifeAction(ERequestType type, const char* action, int32_t playerId,
                                                             const std::string& serverId, const std::string& lineageId);

    ERequestType m_type;
    std::string m_languageCode;  // the names' language, taken on the main thread
    std::optional<LineageLogsResponse> m_logs;
    std::optional<LineageKeysResponse> m_keys;
};

}  // namespace game
