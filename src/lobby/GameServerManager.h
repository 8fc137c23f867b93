#pragma once
// The process's public-server manager: the server list as the head server last sent it and the part of it this
// user may see, its refresh (retries, head switching), the selected server remembered across runs, the event
// tickets, the pick for random observing, and the hand-off fields through which the lobby tells the game
// session which server to join and how.
//
// Refreshing: one chain of attempts at a time. A refresh asked for while a chain runs joins that chain (its
// outcome answers both), so that with both heads down the periodic refreshes of the browser cannot pile up
// chains of 30-second requests; refreshState() tells how the last chain ended.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/services/IServerList.h"
#include "core/services/GameServerInfo.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace game {

struct PrivateServerInfo;

class GameServerManager : public Singleton<GameServerManager, SingletonRule::FirstAwakeKept>, public IServerList {
public:
    static constexpr const char* kLastServerIdTag = "LastlyUsedServerId";
    static constexpr const char* kEventTicketsTag = "CachedEventTickets";
    static constexpr int kMaxRefreshAttempts = 8;
    static constexpr int64_t kDefaultTicketLifeMillis = 28LL * 24 * 3600 * 1000;

    using ServerPtr = std::shared_ptr<GameServerInfo>;
    using ServerList = std::vector<ServerPtr>;
    enum class ERefreshState { Idle, Refreshing, Succeeded, Failed };

    void AwakeInstance() override;
    void Start() override;

    // ---- the lists
    engine::Event<>& refreshedEvent() { return m_refreshedEvent; }
    // The records this user may see; none until the first list arrived.
    const std::optional<ServerList>& serverList() const { return m_filterdServers; }
    const std::optional<ServerList>& rawServerList() const { return m_rawServers; }
    const ServerPtr& selected() const { return m_selected; }
    bool forceLanguageBasedServerFilterOff() const { return false; }
    void setForceLanguageBasedServerFilterOff(bool) {}

    bool SelectServer(const std::optional<std::string>& serverId);
    ServerPtr FindServerInfo(const std::optional<std::string>& serverId, bool filtered) const;
    // Starts a refresh chain unless one runs (see above).
    void StartRefreshing();
    engine::Routine RefreshGameServers(int retries);
    void SetRawServerList(std::optional<ServerList> servers);
    bool IsServerVisibleInList(const GameServerInfo& info) const;
    ERefreshState refreshState() const { return m_refreshState; }
    // Requests made by refresh chains so far (tests and the diagnosis read it).
    int refreshAttempts() const { return m_refreshAttempts; }

    // ---- hand-off to the next game
    bool isObserverMode = false;
    int observeTargetId = 0;
    bool enableObserverBanish = false;
    std::shared_ptr<PrivateServerInfo> privateServer;
    bool isRebirthDesired = false;
    ServerPtr publicServer;
    bool joinsPrivateServer() const override { return privateServer != nullptr; }

    // ---- event tickets
    void SetEventTicket(const std::optional<std::string>& eventId, const std::optional<std::string>& ticketId,
                        const std::optional<std::string>& signature, const std::optional<std::string>& description,
                        const std::optional<std::string>& expireDate) override;
    std::vector<EventTicket> GetEventTickets(const std::optional<std::string>& eventId) const;
    std::optional<EventTicket> GetActiveEventTicket(const std::optional<std::string>& eventId) const;
    std::optional<EventTicket> GetEventTicket(const std::optional<std::string>& eventId,
                                              const std::optional<std::string>& ticketId) const;
    bool HasEventTicket(const std::optional<std::string>& eventId) const { return GetActiveEventTicket(eventId).has_value(); }
    bool HasEventTicket(const std::optional<std::string>& eventId, const std::optional<std::string>& ticketId) const {
        return GetEventTicket(eventId, ticketId).has_value();
    }
    static bool HasExpired(int64_t expireMills);
    // The expiry of a ticket link's text: a date and time (read as UTC), else decimal milliseconds since 1970,
    // else now plus 28 days.
    static int64_t ParseTicketExpiry(const std::optional<std::string>& expireDate);
    const std::vector<EventTicket>& tickets() const { return m_tickets; }

    // ---- random observing
    ServerPtr PickRandomServerToObserve();
    void SeedRandom(uint32_t seed) { m_random.seed(seed); }

private:
    void LoadTickets();
    void SaveTickets();
    void AssignSelected(ServerPtr server);
    engine::Routine RefreshChain(int retries);

    engine::Event<> m_refreshedEvent;
    std::optional<ServerList> m_rawServers;
    std::optional<ServerList> m_filterdServers;
    ServerPtr m_selected;
    std::vector<EventTicket> m_tickets;
    ERefreshState m_refreshState = ERefreshState::Idle;
    bool m_chainRunning = false;
    int m_refreshAttempts = 0;
    std::mt19937 m_random{std::random_device{}()};
};

}  // namespace game
