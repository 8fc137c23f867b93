#pragma once
// What the services beside the lobby ask of the server list: whether the next game joins a private server, and
// where an event ticket that a link brought is kept. The lobby's server manager implements it.
#include <optional>
#include <string>

namespace game {

class IServerList {
public:
    using Finder = IServerList* (*)();

    virtual ~IServerList() = default;
    // Whether the lobby handed a private server to the next game.
    virtual bool joinsPrivateServer() const = 0;
    // Keeps the ticket of an event in place of the one it held for that event; an expired one is refused.
    virtual void SetEventTicket(const std::optional<std::string>& eventId, const std::optional<std::string>& ticketId,
                                const std::optional<std::string>& signature,
                                const std::optional<std::string>& description,
                                const std::optional<std::string>& expireDate) = 0;

    // The server list in use, or none while there is none. The lobby's side names the function that finds it.
    static IServerList* current() { return s_finder ? s_finder() : nullptr; }
    static void SetFinder(Finder finder) { s_finder = finder; }

private:
    static inline Finder s_finder = nullptr;
};

}  // namespace game
