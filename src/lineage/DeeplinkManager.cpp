#include "lineage/DeeplinkManager.h"

#include <stdexcept>

#include "core/NumberText.h"
#include "core/services/IServerList.h"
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
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t eq = piece.find('=');
        if (eq != std::string::npos) out[engine::UrlUnescape(piece.substr(0, eq))] = engine::UrlUnescape(piece.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

void SettingDeepLinkService::StartSession(Receiver receiver) {
    const std::string link = engine::Engine::Current().prefs().GetString(kSetting, "");
    const Values values = link.empty() ? Values{} : ParseQuery(link);
    receiver(values, values, std::nullopt);
}

// ---- the manager

void DeeplinkManager::Start() {
    if (!isInstance()) return;
    auto receive = [this](const Values& metadata, const Values& control, const std::optional<std::string>& error) {
        OnReceive(metadata, control, error);
    };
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
    m_receivedLineageInfo.reset();
    const std::string& id = Required(values, "playerId");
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
    if (!eventId) return;
    StartRoutine(InstallEventTicket(*eventId, ValueOf(values, "ticketId"), ValueOf(values, "signature"),
                                    ValueOf(values, "description"), ValueOf(values, "expireDate")));
}

engine::Routine DeeplinkManager::InstallEventTicket(std::string eventId, std::optional<std::string> ticketId,
                                                    std::optional<std::string> signature,
                                                    std::optional<std::string> description,
                                                    std::optional<std::string> expireDate) {
    co_await engine::Until([] { return IServerList::current() != nullptr; });
    IServerList::current()->SetEventTicket(eventId, ticketId, signature, description, expireDate);
}

std::optional<DeeplinkManager::LineageInfo> DeeplinkManager::TryPopReceivedLineageInfo() {
    auto out = std::move(m_receivedLineageInfo);
    m_receivedLineageInfo.reset();
    return out;
}

}  // namespace game
