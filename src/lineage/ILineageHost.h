#pragma once
// What the lineage viewer and its cards ask of the screen that holds them (the lobby): the servers behind a
// life, observing a living person, and the family board.
#include <optional>
#include <string>

namespace game {

class ILineageHost {
public:
    virtual ~ILineageHost() = default;
    // The observe mode of the server with that id (0 off, 1 everyone, 2 developers, 3 holders of the caring
    // ancestor perk): the listed public server's, else the online private server's, else 0.
    virtual int ObserveModeOf(const std::string& serverId) = 0;
    // Selects the server with that id and starts observing the player there; false when neither a listed
    // public server nor a known private server has that id.
    virtual bool ObservePlayer(int playerId, const std::string& serverId, bool enableBanish) = 0;
    // A private server with that id: its stored name (base64 of UTF-8) and whether it is one of the user's
    // own; none when no private server has that id.
    struct PrivateServerName {
        std::string serverName;
        bool own = false;
    };
    virtual std::optional<PrivateServerName> FindPrivateServerName(const std::string& serverId) = 0;
    virtual void OnFamilyboardClicked() = 0;
};

}  // namespace game
