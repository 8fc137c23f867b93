/*
 * Keeps the list of game servers, the selected server and the event tickets that unlock hidden
 * servers. A refresh chain asks the head server for the list, and SetRawServerList stores the
 * reply, filters it by the tickets, restores the last selection and raises the refreshed event.
 * Registering a ticket runs the same filter again over the raw list already held. Tickets and the
 * last server id are kept in the preferences, and tickets are loaded on awake, before Start
 * launches the first refresh, because the filter depends on them.
 */
#include "lobby/GameServerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "core/NumberText.h"
#include "core/UtcDate.h"
#include "core/services/AccountManager.h"
#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "core/services/HeadServerWebRequest.h"
#include "core/VersionManager.h"

namespace game {

namespace {

constexpr float kShortToast = 2.0f, kLongToast = 3.5f;

}  // namespace

// ---- creation

void GameServerManager::AwakeInstance() {
    // The finder looks the singleton up at the time of the call, so it holds no pointer to this
    // instance.
    IServerList::SetFinder([]() -> IServerList* { return singleton(); });
    LoadTickets();
}

void GameServerManager::Start() {
    // An instance that is not the singleton starts no refresh.
    if (!isInstance()) return;
    StartRoutine(RefreshGameServers(0));
}

void GameServerManager::LoadTickets() {
    auto& prefs = engine::Engine::Current().prefs();
    if (!prefs.HasKey(kEventTicketsTag)) return;
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // catches along with a wrong shape.
    auto j = nlohmann::json::parse(prefs.GetString(kEventTicketsTag), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("tickets") || !j["tickets"].is_array()) {
        engine::LogWarning("Stored event tickets do not parse; none are kept.");
        return;
    }
    size_t dropped = 0;
    for (auto& t : j["tickets"]) {
        if (!t.is_object()) {
            ++dropped;
            continue;
        }
        auto ticket = EventTicket::FromJson(t);
        if (HasExpired(ticket.expireMills))
            ++dropped;
        else
            m_tickets.push_back(ticket);
    }
    // The preferences are rewritten only when an entry was left out, so expired tickets do not
    // come back at the next start.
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

// ---- the lists

void GameServerManager::StartRefreshing() {
    if (m_chainRunning) return;
    StartRoutine(RefreshGameServers(0));
}

engine::Routine GameServerManager::RefreshGameServers(int retries) {
    if (m_chainRunning) {
        // Joins the running chain.
        co_await engine::Until([this] { return !m_chainRunning; });
        co_return;
    }
    co_await RefreshChain(retries);
}

engine::Routine GameServerManager::RefreshChain(int retries) {
    // Set before the first wait, so that calls arriving during the request join this chain instead
    // of starting another.
    m_chainRunning = true;
    m_refreshState = ERefreshState::Refreshing;
    while (true) {
        auto* account = AccountManager::singleton();
        ++m_refreshAttempts;
        auto request = HeadServerWebRequest::GetGameServers(account ? account->userUid().value_or("") : "");
        auto pending = [request] { return request->keepWaiting(); };
        co_await engine::While(pending);
        if (!request->anyException()) {
            const auto& reply = request->gameServers();
            if (reply && reply->success) {
                ServerList list;
                // Each refresh builds new record objects, so pointers from an earlier list do not
                // equal those in the new one.
                for (auto& s : reply->servers.value_or(std::vector<GameServerInfo>{}))
                    list.push_back(std::make_shared<GameServerInfo>(s));
                // Listeners of the refreshed event run inside this call, while the state still
                // reads Refreshing.
                SetRawServerList(std::move(list));
            } else {
                engine::LogError("head server request returned false.");
                SetRawServerList(std::nullopt);
            }
            // A reply that reports failure also ends the chain here; only a request that raised an
            // exception is tried again.
            m_refreshState = ERefreshState::Succeeded;
            break;
        }
        engine::LogError("head server request failed: " + request->exceptionMsg());
        // Counts failures including this one. At the limit the chain stops without touching the
        // lists or raising the refreshed event.
        const int n = retries + 1;
        if (n >= kMaxRefreshAttempts) {
            engine::LogError("Too many retries from one refresh call. Stop here.");
            m_refreshState = ERefreshState::Failed;
            break;
        }
        // The first failure is retried at once on the same head; the second waits a second and
        // moves to the next head, and so on in pairs. Starting from retries = 0, n is 1 and then
        // 2.
        if (n % 2 == 0) {
            co_await engine::Seconds(1);
            HeadServerWebRequest::SwitchToNextHead();
        }
        retries = n;
    }
    // Cleared after the final state is set, so routines waiting on the flag wake to a settled
    // result.
    m_chainRunning = false;
}

void GameServerManager::SetRawServerList(std::optional<ServerList> servers) {
    m_rawServers = std::move(servers);
    ServerList filtered;
    if (m_rawServers)
        for (auto& s : *m_rawServers)
            if (s && IsServerVisibleInList(*s)) filtered.push_back(s);
    // From the first call on, the filtered list exists even when the raw one is absent; it is then
    // just empty.
    m_filterdServers = std::move(filtered);
    // Runs after the filtered list is stored, because SelectServer searches it, and before the
    // event, so listeners find the selection restored. An existing selection is left alone.
    if (!m_selected) {
        const std::string last = engine::Engine::Current().prefs().GetString(kLastServerIdTag, "");
        if (!last.empty()) SelectServer(last);
    }
    m_refreshedEvent.Raise();
}

bool GameServerManager::IsServerVisibleInList(const GameServerInfo& info) const {
    // Servers are visible by default; those marked HasTicket need a stored ticket whose event id
    // equals their extraId.
    if (info.visibility() != int(GameServerInfo::EVisibility::HasTicket)) return true;
    return std::any_of(m_tickets.begin(), m_tickets.end(),
                       [&](const EventTicket& t) { return t.eventId == info.extraId; });
}

GameServerManager::ServerPtr GameServerManager::FindServerInfo(const std::optional<std::string>& serverId,
                                                              bool filtered) const {
    const auto& list = filtered ? m_filterdServers : m_rawServers;
    if (!list) return nullptr;
    for (auto& s : *list)
        if (s && s->serverId == serverId) return s;
    return nullptr;
}

bool GameServerManager::SelectServer(const std::optional<std::string>& serverId) {
    if (serverId && m_filterdServers) {
        // A miss clears the selection, so the result is false and the stored last id becomes
        // empty.
        AssignSelected(FindServerInfo(serverId, true));
        return m_selected != nullptr;
    }
    AssignSelected(nullptr);
    return false;
}

void GameServerManager::AssignSelected(ServerPtr server) {
    m_selected = std::move(server);
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(kLastServerIdTag, m_selected ? m_selected->serverId.value_or("") : std::string());
    prefs.Save();
}

// ---- event tickets

bool GameServerManager::HasExpired(int64_t expireMills) { return UtcDate::NowMillis() >= expireMills; }

int64_t GameServerManager::ParseTicketExpiry(const std::optional<std::string>& expireDate) {
    const int64_t fallback = UtcDate::NowMillis() + kDefaultTicketLifeMillis;
    if (!expireDate || expireDate->empty()) return fallback;
    // A date is tried first, then a plain number taken as milliseconds. Missing or unreadable text
    // gives the default lifetime counted from now.
    if (auto t = UtcDate::ParseDateTime(*expireDate)) return *t;
    return ReadNumber<int64_t>(*expireDate, EPlusSign::Allowed).value_or(fallback);
}

void GameServerManager::SetEventTicket(const std::optional<std::string>& eventId,
                                       const std::optional<std::string>& ticketId,
                                       const std::optional<std::string>& signature,
                                       const std::optional<std::string>& description,
                                       const std::optional<std::string>& expireDate) {
    const int64_t expiry = ParseTicketExpiry(expireDate);
    if (HasExpired(expiry)) {
        engine::ui::Dialogs::ShowToast(Tr::ui("This link has expired"), kShortToast);
        return;
    }
    EventTicket ticket{eventId, ticketId, signature, description, expiry};
    // One ticket is kept per event: a new one for the same event id takes the old one's place in
    // the list.
    auto it = std::find_if(m_tickets.begin(), m_tickets.end(), [&](const EventTicket& t) { return t.eventId == eventId; });
    if (it != m_tickets.end())
        *it = ticket;
    else
        m_tickets.push_back(ticket);
    SaveTickets();
    // Filters the raw list again, since the new ticket may reveal servers that were hidden until
    // now.
    SetRawServerList(m_rawServers);
    engine::ui::Dialogs::ShowToast(description && !description->empty() ? *description : Tr::ui("Ticket Registered"),
                                   kLongToast);
}

std::vector<EventTicket> GameServerManager::GetEventTickets(const std::optional<std::string>& eventId) const {
    std::vector<EventTicket> out;
    for (auto& t : m_tickets)
        if (t.eventId == eventId) out.push_back(t);
    return out;
}

std::optional<EventTicket> GameServerManager::GetActiveEventTicket(const std::optional<std::string>& eventId) const {
    // The first match suffices, because SetEventTicket replaces by event id. The caller gets a
    // copy, so changing it does not alter the store.
    for (auto& t : m_tickets)
        if (t.eventId == eventId) return t;
    return std::nullopt;
}

std::optional<EventTicket> GameServerManager::GetEventTicket(const std::optional<std::string>& eventId,
                                                             const std::optional<std::string>& ticketId) const {
    for (auto& t : m_tickets)
        if (t.eventId == eventId && t.ticketId == ticketId) return t;
    return std::nullopt;
}

// ---- random observing

GameServerManager::ServerPtr GameServerManager::PickRandomServerToObserve() {
    if (!m_filterdServers) return nullptr;
    struct Candidate {
        ServerPtr server;
        int64_t weight;
    };
    std::vector<Candidate> candidates;
    auto& version = VersionManager::instance();
    for (auto& s : *m_filterdServers) {
        const int observe = s->observe();
        if (observe == int(GameServerInfo::EObserve::Off) || observe == int(GameServerInfo::EObserve::DevOnly)) continue;
        // Servers that take no observers or are already full are left out.
        if (s->maxObservers <= 0 || s->currObservers >= s->maxObservers) continue;
        if (version.CompareToServerVersion(s->version ? &*s->version : nullptr) != 0) continue;
        // Servers less than half full of observers get double weight. With 10 players and a limit
        // of 5, two observers give a weight of 20 and three give 10.
        const bool fewWatch = double(s->currObservers) < double(s->maxObservers) / 2.0;
        candidates.push_back({s, fewWatch ? int64_t(s->currPlayers) * 2 : int64_t(s->currPlayers)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    int64_t total = 0;
    for (auto& c : candidates) total += std::max<int64_t>(c.weight, 0);
    // The draw is skipped for a total of 0, where the range would be 0 to -1. With r at 0 no
    // weight exceeds it, so the result is null when the candidates have no players.
    int64_t r = total > 0 ? std::uniform_int_distribution<int64_t>(0, total - 1)(m_random) : 0;
    for (auto& c : candidates) {
        // Walks the weights as consecutive ranges. With weights 6 and 3, r runs from 0 to 8: 0 to
        // 5 picks the first, while 7 is reduced to 1 and picks the second.
        if (c.weight > r) return c.server;
        r -= c.weight;
    }
    return nullptr;
}

}  // namespace game
