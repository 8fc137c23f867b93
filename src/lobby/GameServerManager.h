#pragma once
// The process's public-server manager: the stored event tickets and the hand-off fields through which the
// lobby tells the game session which server to join and how. (The server list, its refresh and the selection
// are added with the lobby.)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PersistentManager.h"
#include "core/services/GameServerInfo.h"

namespace game {

struct PrivateServerInfo;

class GameServerManager : public PersistentManager<GameServerManager> {
public:
    static constexpr const char* kLastServerIdTag = "LastlyUsedServerId";
    static constexpr const char* kEventTicketsTag = "CachedEventTickets";


    void AwakeFirst() override;

    // ---- hand-off to the next game
    bool isObserverMode = false;
    int observeTargetId = 0;
    bool enableObserverBanish = false;
    std::shared_ptr<PrivateServerInfo> privateServer;
    bool isRebirthDesired = false;
    std::shared_ptr<GameServerInfo> publicServer;

    // ---- event tickets
    std::vector<EventTicket> GetEventTickets(const std::optional<std::string>& eventId) const;
    std::optional<EventTicket> GetActiveEventTicket(const std::optional<std::string>& eventId) const;
    bool HasEventTicket(const std::optional<std::string>& eventId) const { return GetActiveEventTicket(eventId).has_value(); }
    static bool HasExpired(int64_t expireMills);
    const std::vector<EventTicket>& tickets() const { return m_tickets; }

private:
    void LoadTickets();
    void SaveTickets();
    std::vector<EventTicket> m_tickets;
};

}  // namespace game
