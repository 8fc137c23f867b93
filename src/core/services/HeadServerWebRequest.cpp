/*
 * Builds action queries for the head server and parses the replies. Each public factory goes
 * through Start, which fixes the request type and the start time before handing the address to the
 * base class; OnRecvResponse then uses the type to choose which result member to fill. A reply it
 * cannot use raises an exception and leaves that member unset. The head choice is static, so
 * switching it affects the next request of every user in the process.
 */
#include "core/services/HeadServerWebRequest.h"

#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "core/VersionManager.h"

namespace game {

std::string HeadServerWebRequest::serverUrl() {
    // A negative index means no head has been chosen yet. Both bounds of the distribution are
    // inclusive, so the draw is 0 or 1.
    if (s_index < 0) {
        static std::mt19937 rng{std::random_device{}()};
        s_index = std::uniform_int_distribution<int>(0, headCount() - 1)(rng);
    }
    // SwitchToNextHead only increments, so the index is wrapped here: 3 selects head 1.
    const int i = s_index % headCount();
    return engine::Engine::Current().prefs().GetString(kHeadSettings[i], kDefaultHeads[i]);
}

// Before any choice was made this moves -1 to 0, which fixes the first head without a random draw.
void HeadServerWebRequest::SwitchToNextHead() { ++s_index; }

std::shared_ptr<HeadServerWebRequest> HeadServerWebRequest::Start(ERequestType type, const std::string& query) {
    auto r = std::make_shared<HeadServerWebRequest>();
    r->m_type = type;
    // Kept as the fallback answer of GetServerTime when the head gives no usable time.
    r->m_deviceUtcAtStart = engine::Engine::Current().time().UtcNowMillis();
    const int timeout = engine::Engine::Current().prefs().GetInt(kTimeoutSetting, kLongTimeout);
    // A zero or negative setting falls back to the long time-out.
    r->Initialize(serverUrl() + query, timeout > 0 ? timeout : kLongTimeout);
    return r;
}

std::shared_ptr<HeadServerWebRequest> HeadServerWebRequest::GetGameServers(const std::string& userId) {
    return Start(ERequestType::GetGameServers, "?action=get_servers&user_id=" + engine::UrlEscape(userId) +
                                                   "&version=" + engine::UrlEscape(VersionManager::instance().fullVersion()));
}

std::shared_ptr<HeadServerWebRequest> HeadServerWebRequest::GetServerTime() {
    return Start(ERequestType::GetServerTime, "?action=check_time");
}

std::shared_ptr<HeadServerWebRequest> HeadServerWebRequest::GetAccount(const std::string& userId) {
    return Start(ERequestType::GetAccount, "?action=get_account&user_id=" + engine::UrlEscape(userId) +
                                               "&version=" + engine::UrlEscape(VersionManager::instance().fullVersion()));
}

// The packed fields can hold values beyond their enumerations, and such records are dropped: type
// 12 has ticket 3. Of the valid visibilities DevOnly is dropped too, so type 1 fails. An address
// only has to be present, not non-empty.
bool HeadServerWebRequest::FilterAfterDeserialize(const GameServerInfo* r) {
    if (!r || !r->addr || !r->serverId) return false;
    if (r->visibility() > 2 || r->ticket() > 2 || r->online() > 2) return false;
    return r->visibility() == 0 || r->visibility() == 2;
}

// Runs on the worker thread: parses into this object only.
void HeadServerWebRequest::OnRecvResponse(const std::string& response) {
    // With exceptions turned off, malformed text comes back as a discarded value, which each case
    // checks for itself.
    auto j = nlohmann::json::parse(response, nullptr, false);
    switch (m_type) {
        case ERequestType::GetGameServers: {
            if (j.is_discarded() || !j.is_object()) throw std::runtime_error("Unrecognized action by server");
            auto reply = GetGameServersResponse::FromJson(j);
            if (!reply.servers) throw std::runtime_error("Unrecognized action by server");
            std::vector<GameServerInfo> kept;
            for (auto& s : *reply.servers)
                if (FilterAfterDeserialize(&s)) kept.push_back(s);
            // Runs after the filter, so dropped records are neither split nor able to log
            // classifier or settings errors.
            for (auto& s : kept) s.ProcessExtra();
            reply.servers = std::move(kept);
            m_gameServers = std::move(reply);
            break;
        }
        case ERequestType::GetServerTime: {
            // Not JSON fails; "null" (or another value that is not the record) reads as the device's time.
            if (j.is_discarded()) throw std::runtime_error("Unrecognized action by server");
            // The order of the tests matters: on a mutable object, operator[] would insert a null
            // for a missing key, and get<bool>() throws on another type.
            const bool enabled = j.is_object() && j.contains("enable") && j["enable"].is_boolean() &&
                                 j["enable"].get<bool>() && j.contains("utcTime") && j["utcTime"].is_number_integer();
            m_serverUtcTime = enabled ? j["utcTime"].get<int64_t>() : m_deviceUtcAtStart;
            break;
        }
        case ERequestType::GetAccount: {
            if (j.is_discarded() || !j.is_object()) throw std::runtime_error("Unrecognized action by server");
            AccountReply a;
            // Without an integer here the result stays -1. The other fields are optional in the
            // same way, and entitlements that are not strings are skipped.
            if (j.contains("result") && j["result"].is_number_integer()) a.result = j["result"].get<int>();
            if (j.contains("passwd") && j["passwd"].is_string()) a.passwd = j["passwd"].get<std::string>();
            if (j.contains("config") && j["config"].is_object()) a.config = GameConfig::FromJson(j["config"]);
            if (j.contains("entitlements") && j["entitlements"].is_array())
                for (auto& e : j["entitlements"])
                    if (e.is_string()) a.entitlements.push_back(e.get<std::string>());
            m_account = std::move(a);
            break;
        }
    }
}

}  // namespace game
