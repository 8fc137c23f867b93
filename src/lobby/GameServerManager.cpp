#include "lobby/GameServerManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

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

int64_t NowMillis() { return engine::Engine::Current().time().UtcNowMillis(); }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// A date and time text: "YYYY-MM-DD", optionally followed by "T" or a blank and "hh:mm[:ss[.fff]]", optionally
// followed by "Z" or an offset "+hh:mm" / "-hh:mm"; "/" may separate the date's parts. A text without offset
// is read as UTC. Milliseconds since 1970, rounded to the nearest.
std::optional<int64_t> ParseDateTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, n = 0;
    char s1 = 0, s2 = 0;
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &mo, &s2, &d, &n) != 5) return std::nullopt;
    if (s1 != s2 || (s1 != '-' && s1 != '/') || n < 8) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    double seconds = 0;
    size_t i = size_t(n);
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        int h = 0, mi = 0, m = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &h, &mi, &m) != 2) return std::nullopt;
        if (h > 23 || mi > 59 || h < 0 || mi < 0) return std::nullopt;
        i += 1 + size_t(m);
        double sec = 0;
        if (i < text.size() && text[i] == ':') {
            int k = 0;
            if (std::sscanf(text.c_str() + i + 1, "%lf%n", &sec, &k) != 1 || sec < 0 || sec >= 61) return std::nullopt;
            i += 1 + size_t(k);
        }
        seconds = h * 3600.0 + mi * 60.0 + sec;
    }
    if (i < text.size() && text[i] == 'Z') {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int oh = 0, om = 0, k = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &oh, &om, &k) != 2) return std::nullopt;
        const double offset = (oh * 3600.0 + om * 60.0) * (text[i] == '+' ? 1 : -1);
        seconds -= offset;
        i += 1 + size_t(k);
    }
    if (i != text.size()) return std::nullopt;
    const double ms = double(DaysFromCivil(y, unsigned(mo), unsigned(d))) * 86400000.0 + seconds * 1000.0;
    return int64_t(std::llround(ms));
}

}  // namespace

// ---- creation

void GameServerManager::AwakeInstance() {
    IServerList::SetFinder([]() -> IServerList* { return singleton(); });
    LoadTickets();
}

void GameServerManager::Start() {
    if (!isInstance()) return;
    StartRoutine(RefreshGameServers(0));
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
                for (auto& s : reply->servers.value_or(std::vector<GameServerInfo>{}))
                    list.push_back(std::make_shared<GameServerInfo>(s));
                SetRawServerList(std::move(list));
            } else {
                engine::LogError("head server request returned false.");
                SetRawServerList(std::nullopt);
            }
            m_refreshState = ERefreshState::Succeeded;
            break;
        }
        engine::LogError("head server request failed: " + request->exceptionMsg());
        const int n = retries + 1;
        if (n >= kMaxRefreshAttempts) {
            engine::LogError("Too many retries from one refresh call. Stop here.");
            m_refreshState = ERefreshState::Failed;
            break;
        }
        if (n % 2 == 0) {
            co_await engine::Seconds(1);
            HeadServerWebRequest::SwitchToNextHead();
        }
        retries = n;
    }
    m_chainRunning = false;
}

void GameServerManager::SetRawServerList(std::optional<ServerList> servers) {
    m_rawServers = std::move(servers);
    ServerList filtered;
    if (m_rawServers)
        for (auto& s : *m_rawServers)
            if (s && IsServerVisibleInList(*s)) filtered.push_back(s);
    m_filterdServers = std::move(filtered);
    if (!m_selected) {
        const std::string last = engine::Engine::Current().prefs().GetString(kLastServerIdTag, "");
        if (!last.empty()) SelectServer(last);
    }
    m_refreshedEvent.Raise();
}

bool GameServerManager::IsServerVisibleInList(const GameServerInfo& info) const {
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

bool GameServerManager::HasExpired(int64_t expireMills) { return NowMillis() >= expireMills; }

int64_t GameServerManager::ParseTicketExpiry(const std::optional<std::string>& expireDate) {
    const int64_t fallback = NowMillis() + kDefaultTicketLifeMillis;
    if (!expireDate || expireDate->empty()) return fallback;
    if (auto t = ParseDateTime(*expireDate)) return *t;
    int64_t ms = 0;
    const char* b = expireDate->data();
    const char* e = b + expireDate->size();
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, ms);
    if (r.ec == std::errc() && r.ptr == e && b != e) return ms;
    return fallback;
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
    auto it = std::find_if(m_tickets.begin(), m_tickets.end(), [&](const EventTicket& t) { return t.eventId == eventId; });
    if (it != m_tickets.end())
        *it = ticket;
    else
        m_tickets.push_back(ticket);
    SaveTickets();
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
        if (s->maxObservers <= 0 || s->currObservers >= s->maxObservers) continue;
        if (version.CompareToServerVersion(s->version ? &*s->version : nullptr) != 0) continue;
        const bool fewWatch = double(s->currObservers) < double(s->maxObservers) / 2.0;
        candidates.push_back({s, fewWatch ? int64_t(s->currPlayers) * 2 : int64_t(s->currPlayers)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    int64_t total = 0;
    for (auto& c : candidates) total += std::max<int64_t>(c.weight, 0);
    int64_t r = total > 0 ? std::uniform_int_distribution<int64_t>(0, total - 1)(m_random) : 0;
    for (auto& c : candidates) {
        if (c.weight > r) return c.server;
        r -= c.weight;
    }
    return nullptr;
}

}  // namespace game
