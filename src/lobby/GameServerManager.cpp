#include "lobby/GameServerManager.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

void GameServerManager::AwakeFirst() {
    LoadTickets();
}

void GameServerManager::LoadTickets() {
    auto& prefs = engine::Engine::Current().prefs();
    if (!prefs.HasKey(kEventTicketsTag)) return;
    auto j = nlohmann::json::parse(prefs.GetString(kEventTicketsTag), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("tickets") || !j["tickets"].is_array()) {
        engine::LogWarning("Stored event tickets do not parse; none are kept.");
        return;
    }
    size_t dropped = 0;
    for (auto& t : j["tickets"]) {
        auto ticket = EventTicket::FromJson(t);
        if (HasExpired(ticket.expireMills))
            ++dropped;
        else
            m_tickets.push_back(ticket);
    }
    if (dropped > 0) SaveTickets();
}

void GameServerManager::SaveTickets() {
    nlohmann::ordered_json j;
    j["tickets"] = nlohmann::ordered_json::array();
    for (auto& t : m_tickets) j["tickets"].push_back(t.ToJson());
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(kEventTicketsTag, j.dump());
    prefs.Save();
}

bool GameServerManager::HasExpired(int64_t expireMills) {
    return engine::Engine::Current().time().UtcNowMillis() >= expireMills;
}

std::vector<EventTicket> GameServerManager::GetEventTickets(const std::optional<std::string>& eventId) const {
    std::vector<EventTicket> out;
    for (auto& t : m_tickets)
        if (t.eventId == eventId) out.push_back(t);
    return out;
}

std::optional<EventTicket> GameServerManager::GetActiveEventTicket(const std::optional<std::string>& eventId) const {
    for (auto& t : m_tickets)
        if (t.eventId == eventId) return t;
    return std::nullopt;
}

}  // namespace game
