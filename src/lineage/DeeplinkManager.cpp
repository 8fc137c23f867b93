/*
 * Takes in the link the client was opened with and sends links out for sharing. Start asks the
 * registered deep-link service for the link, or the desktop's settings-based one if none is
 * registered; the answer comes to OnReceive, which checks the version and picks a handler by the
 * action. A lineage link waits in a member until it is popped, while a ticket is handed over by a
 * routine that waits for the server list. Handlers throw on a missing or bad required value, and
 * OnReceive turns that into a log line. Outgoing links pass through Share, which chooses the
 * service in the same way.
 */
#include "lineage/DeeplinkManager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/services/IServerList.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/HttpClient.h"

namespace game {

namespace {

std::optional<std::string> ValueOf(const IDeepLinkService::Values& values, const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The result refers into the map, so a caller that outlives the map must copy it. Only a missing
// key throws; a key with an empty value passes.
const std::string& Required(const IDeepLinkService::Values& values, const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) throw std::runtime_error("The link has no \"" + key + "\".");
    return it->second;
}

}  // namespace

// ---- the desktop's service

IDeepLinkService::Values SettingDeepLinkService::ParseQuery(const std::string& query) {
    Values out;
    size_t start = 0;
    // The bound is inclusive, so an empty query runs once and finds nothing. For "a=1&b=2" (size
    // 7) start goes 0, 4, 8, and the 8 ends the loop.
    while (start <= query.size()) {
        size_t end = query.find_first_of("&\r\n", start);
        if (end == std::string::npos) end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t eq = piece.find('=');
        // The piece is split at its first "=" before unescaping, so a value may hold more "="
        // signs and an escaped "&" does not cut it short. A repeated key keeps its last value.
        if (eq != std::string::npos) out[engine::UrlUnescape(piece.substr(0, eq))] = engine::UrlUnescape(piece.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

void SettingDeepLinkService::StartSession(Receiver receiver) {
    auto& prefs = engine::Engine::Current().prefs();
    // The link given directly wins; the file is looked at only when that setting is empty.
    std::string link = prefs.GetString(kSetting, "");
    if (link.empty()) {
        const std::string file = prefs.GetString(kFileSetting, "");
        if (!file.empty()) {
            auto text = engine::ReadWholeFile(file);
            if (!text) {
                receiver({}, {}, "The deep-link file " + file + " cannot be read.");
                return;
            }
            link = *text;
        }
    }
    // Having no link is not an error: the receiver gets two empty maps, and OnReceive then leaves
    // without logging.
    const Values values = link.empty() ? Values{} : ParseQuery(link);
    receiver(values, values, std::nullopt);
}

void SettingDeepLinkService::Share(const std::vector<std::pair<std::string, std::string>>& controlParameters,
                                   Shared done) {
    auto& eng = engine::Engine::Current();
    std::string path = eng.prefs().GetString(kShareFileSetting, "");
    if (path.empty()) {
        auto resolved = eng.dataFolder().Resolve(kDefaultShareFile);
        if (!resolved) {
            done(false, std::string("There is no data folder for the shared links."));
            return;
        }
        path = *resolved;
    }
    // The ordered JSON type keeps the keys in the order sent; the plain one would sort them by
    // name.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    for (const auto& [k, v] : controlParameters) line[k] = v;
    // Append mode keeps the links shared earlier, and binary mode keeps the line end a bare "\n"
    // on every platform.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line.dump() << "\n";
    // This test covers a failed open too, because writing to a stream already in the failed state
    // does nothing.
    if (!out) {
        done(false, "The shared link could not be written to " + path + ".");
        return;
    }
    done(true, std::nullopt);
}

// ---- the manager

void DeeplinkManager::Start() {
    // Only the kept instance asks for the link, so a second component does not handle it again.
    if (!isInstance()) return;
    auto receive = [this](const Values& metadata, const Values& control, const std::optional<std::string>& error) {
        OnReceive(metadata, control, error);
    };
    // The fallback can be a temporary because it calls the receiver before StartSession returns. A
    // registered service may answer later, and the callback holds a plain pointer to this manager.
    if (auto* service = engine::Engine::Current().GetService<IDeepLinkService>())
        service->StartSession(receive);
    else
        SettingDeepLinkService().StartSession(receive);
}

void DeeplinkManager::OnReceive(const Values& metadata, const Values& control, const std::optional<std::string>& error) {
    if (error) {
        engine::LogError("Deep link session failed: " + *error);
        return;
    }
    if (control.empty()) return;
    auto version = ValueOf(metadata, "version");
    // A link without a version, or with one other than "v1", is ignored without a log line. So is
    // an unknown action further down.
    if (!version || *version != "v1") return;
    try {
        const std::string& action = Required(metadata, "action");
        if (action == "lineage")
            OnReceiveLineageLink(metadata);
        else if (action == "ticket")
            OnReceiveTicket(metadata);
        else if (action == "privateServer")
            OnReceivePrivateServerLink(metadata);
    } catch (const std::exception& e) {
        engine::LogError(std::string("The deep link was dropped: ") + e.what());
    }
}

void DeeplinkManager::OnReceiveLineageLink(const Values& values) {
    // The old link is cleared first, so a bad new link leaves nothing behind instead of the
    // earlier life.
    m_receivedLineageInfo.reset();
    const std::string& id = Required(values, "playerId");
    // The values are gathered in a local and stored only at the end; a throw halfway cannot leave
    // a half-filled link to be popped.
    LineageInfo info;
    const auto playerId = ReadNumber<decltype(info.playerId)>(id);
    if (!playerId) throw std::runtime_error("The link's playerId is not a number: " + id);
    info.playerId = *playerId;
    info.serverId = Required(values, "serverId");
    info.lineageId = Required(values, "lineageId");
    m_receivedLineageInfo = std::move(info);
}

void DeeplinkManager::OnReceiveTicket(const Values& values) {
    auto eventId = ValueOf(values, "eventId");
    // Only the event id is needed; the other values are passed on as empty optionals when the link
    // lacks them.
    if (!eventId) return;
    StartRoutine(InstallEventTicket(*eventId, ValueOf(values, "ticketId"), ValueOf(values, "signature"),
                                    ValueOf(values, "description"), ValueOf(values, "expireDate")));
}

// The strings are taken by value because the routine can wait across frames, long after the link's
// map is gone.
engine::Routine DeeplinkManager::InstallEventTicket(std::string eventId, std::optional<std::string> ticketId,
                                                    std::optional<std::string> signature,
                                                    std::optional<std::string> description,
                                                    std::optional<std::string> expireDate) {
    co_await engine::Until([] { return IServerList::current() != nullptr; });
    IServerList::current()->SetEventTicket(eventId, ticketId, signature, description, expireDate);
}

bool DeeplinkManager::TryPopReceivedPrivateServerInfo(Values& out) {
    // Complete: an id and a signature (an invitation as an own server's registry holds it).
    const bool complete = m_receivedPrivateServerInfo.count("serverId") && m_receivedPrivateServerInfo.count("signature") &&
                          !m_receivedPrivateServerInfo["serverId"].empty() && !m_receivedPrivateServerInfo["signature"].empty();
    // An incomplete invitation is consumed as well: the caller gets an empty map and the stored
    // one is cleared either way.
    out = complete ? m_receivedPrivateServerInfo : Values{};
    m_receivedPrivateServerInfo.clear();
    return complete;
}

void DeeplinkManager::Share(const std::vector<std::pair<std::string, std::string>>& values) {
    // The callback captures nothing, so it does not depend on this manager when a service calls it
    // late.
    auto done = [](bool, const std::optional<std::string>& error) {
        if (error) engine::LogError("Sharing the link failed: " + *error);
    };
    if (auto* service = engine::Engine::Current().GetService<IDeepLinkService>())
        service->Share(values, done);
    else
        SettingDeepLinkService().Share(values, done);
}

void DeeplinkManager::ShareLineageLink(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    // These keys are the ones OnReceive and OnReceiveLineageLink read, so both sides must change
    // together.
    Share({{"version", "v1"}, {"action", "lineage"}, {"playerId", std::to_string(playerId)}, {"serverId", serverId},
           {"lineageId", lineageId}});
}

void DeeplinkManager::SharePrivateServerLink(const std::string& ownerUid, const std::string& serverId,
                                             const std::string& privateType, const std::string& loginCode,
                                             const std::string& serverName) {
    Share({{"version", "v1"}, {"action", "privateServer"}, {"serverId", serverId}, {"ownerUid", ownerUid},
           {"privateType", privateType}, {"loginCode", loginCode}, {"serverName", serverName}});
}

std::optional<DeeplinkManager::LineageInfo> DeeplinkManager::TryPopReceivedLineageInfo() {
    auto out = std::move(m_receivedLineageInfo);
    // Moving from an optional leaves it holding a moved-from value, so without this reset a second
    // call would return an emptied link instead of none.
    m_receivedLineageInfo.reset();
    return out;
}

}  // namespace game
