/*
 * Builds the URLs for lineage queries and parses the JSON that comes back. The per-query factories
 * put an action and its parameters into a query string and pass it to Send, which derives the host
 * from the lineage id and the port from the preferences before starting the request. When a body
 * arrives, OnRecvResponse uses the request's type to decide whether it is stored as life keys or
 * as decoded life logs.
 */
#include "lineage/LineageWebRequest.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/web/HttpClient.h"

namespace game {

namespace {

// Accepts ASCII letters, digits and hyphens. A dot, slash or colon would change where the host
// part of the URL ends, so one such character rejects the id. An empty id passes, but HostOf deals
// with that case first.
bool FitsHostName(const std::string& id) {
    for (unsigned char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

int Port() {
    return engine::Engine::Current().prefs().GetInt(LineageWebRequest::kPortSetting, LineageWebRequest::kDefaultPort);
}

}  // namespace

// An empty id selects the single configured host; other ids are put into the host pattern. With
// the pattern "x-{0}" and the id "ab", the marker is found at 2 and its three characters are
// replaced, giving "x-ab". A pattern without the marker yields nullopt, as an unfit id does.
std::optional<std::string> LineageWebRequest::HostOf(const std::string& lineageId) {
    auto& prefs = engine::Engine::Current().prefs();
    if (lineageId.empty()) return prefs.GetString(kHostSetting, kDefaultHost);
    if (!FitsHostName(lineageId)) return std::nullopt;
    std::string host = prefs.GetString(kHostPatternSetting, kDefaultHostPattern);
    const size_t at = host.find("{0}");
    if (at == std::string::npos) return std::nullopt;
    return host.replace(at, 3, lineageId);
}

std::optional<std::string> LineageWebRequest::GetServerURL(const std::string& lineageId) {
    auto host = HostOf(lineageId);
    if (!host) return std::nullopt;
    return "http://" + *host + ":" + std::to_string(Port()) + "/";
}

// Returns a request even when the id gives no host: that one is marked failed and never
// initialized, so callers learn of it from the request, not from a null pointer.
std::shared_ptr<LineageWebRequest> LineageWebRequest::Send(ERequestType type, const std::string& lineageId,
                                                           const std::string& query) {
    auto request = std::make_shared<LineageWebRequest>(type, GlobalSettingsManager::instance().firstLanguage());
    auto base = GetServerURL(lineageId);
    if (!base) {
        request->FailWithoutSending("The lineage id \"" + lineageId + "\" names no lineage host.");
        return request;
    }
    std::vector<std::string> resolve;
    const std::string address = engine::Engine::Current().prefs().GetString(kAddressSetting, "");
    // HostOf can be dereferenced unchecked because GetServerURL has already succeeded for the same
    // id. Host and port must match those in the URL for the entry to apply to it.
    if (!address.empty()) resolve.push_back(*HostOf(lineageId) + ":" + std::to_string(Port()) + ":" + address);
    request->Initialize(*base + query, kTimeout, std::move(resolve));
    return request;
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::SendLifeAction(ERequestType type, const char* action,
                                                                     int32_t playerId, const std::string& serverId,
                                                                     const std::string& lineageId) {
    // The action is inserted unescaped, so it may carry further parameters, while the server id is
    // escaped to remain one value.
    return Send(type, lineageId,
                std::string("?action=") + action + "&player_id=" + std::to_string(playerId) + "&server=" +
                    engine::UrlEscape(serverId));
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::GetSingleLifeLog(int32_t playerId, const std::string& serverId,
                                                                       const std::string& lineageId) {
    return SendLifeAction(ERequestType::GetSingleLifeLog, "get_single_lifelog", playerId, serverId, lineageId);
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::GetLifeLogWithDirectChildren(int32_t playerId,
                                                                                   const std::string& serverId,
                                                                                   const std::string& lineageId) {
    return SendLifeAction(ERequestType::GetLifeLogWithDirectChildren, "get_lifelog_with_direct_children", playerId,
                          serverId, lineageId);
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::GetDeepestChildren(int32_t playerId, const std::string& serverId,
                                                                         const std::string& lineageId) {
    return SendLifeAction(ERequestType::GetDeepestChildren, "get_deepest_children", playerId, serverId, lineageId);
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::FindTopMostAncestor(int32_t playerId, const std::string& serverId,
                                                                          const std::string& lineageId) {
    // Relies on the unescaped action: for player 7 the query starts
    // "?action=find_topmost_ancestor&trace=1&player_id=7".
    return SendLifeAction(ERequestType::FindTopMostAncestor, "find_topmost_ancestor&trace=1", playerId, serverId,
                          lineageId);
}

std::shared_ptr<LineageWebRequest> LineageWebRequest::GetLifeKeys(const std::string& userKey,
                                                                  const std::string& lineageId) {
    return Send(ERequestType::GetLifeKeys, lineageId, "?action=get_keys&email=" + engine::UrlEscape(userKey));
}

void LineageWebRequest::OnRecvResponse(const std::string& response) {
    // An empty body yields no record at all.
    if (response.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::runtime_error("Unrecognized action by server");
    const auto j = nlohmann::json::parse(response);
    // A literal null is valid JSON and gets through the parser, so it needs its own check.
    if (j.is_null()) throw std::runtime_error("Unrecognized action by server");
    if (m_type == ERequestType::GetLifeKeys) {
        m_keys = LineageKeysResponse::FromJson(j);
        return;
    }
    // Decoding works on a local, so an exception here leaves m_logs as it was.
    auto logs = LineageLogsResponse::FromJson(j);
    logs.Decode(m_languageCode);
    m_logs = std::move(logs);
}

}  // namespace game
