#pragma once
// The records of game servers as the head server lists them: one server (`GameServerInfo`), the list reply
// (`GetGameServersResponse`) and an event ticket (`EventTicket`). Plain records: a new one has empty texts,
// zero numbers and false flags; they are read from JSON by field name (absent or mistyped keys keep the default).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/services/GameServerClassifier.h"
#include "core/services/PrivateServerSettings.h"

namespace game {

struct GameServerInfo {
    enum class EVisibility { Everyone = 0, DevOnly = 1, HasTicket = 2 };
    enum class ETicket { NormalGame = 0, EventNoTicket = 1, EventWithTicket = 2 };
    enum class EOnline { Online = 0, Preview = 1, Dummy = 2 };
    enum class EObserve { Off = 0, OnForEveryone = 1, DevOnly = 2 };

    std::optional<std::string> version;
    int32_t type = 0;
    int32_t currPlayers = 0;
    int32_t maxPlayers = 0;
    bool shutdown = false;
    std::optional<std::string> serverId;
    std::optional<std::string> addr;
    int32_t port = 0;
    int32_t currObservers = 0;
    int32_t maxObservers = 0;
    std::optional<std::string> loginCode;
    std::optional<std::string> name;
    int64_t startTime = 0;
    std::optional<std::string> extraId;
    std::optional<std::string> extraAddr;
    std::optional<std::string> extraCheckSum;
    // Parsed from the third word of the received address.
    std::optional<GameServerClassifier> classifier;
    // Parsed from settingsJson.
    std::optional<PrivateServerSettings> settings;
    std::optional<std::string> settingsJson;

    int visibility() const { return type & 3; }
    int ticket() const { return (type >> 2) & 7; }
    int online() const { return (type >> 5) & 7; }
    int observe() const { return (type >> 8) & 7; }
    bool isDummy() const { return !addr || addr->empty(); }
    // The classifier's language, or the empty text without a classifier.
    std::string majorLanguage() const { return classifier ? classifier->language.value_or("") : std::string(); }
    // The event id the session looks its ticket up by: extraId, or serverId itself for an event server
    // without one.
    std::optional<std::string> TicketEventId() const;

    // Splits the received id and address into their parts and parses the classifier and the settings (a text
    // that does not parse is logged and dropped: no classifier, all-zero settings).
    void ProcessExtra();
    // The server's name: base64 of UTF-8 in serverId, or serverId itself when it does not decode.
    std::string DisplayName() const;

    static GameServerInfo FromJson(const nlohmann::json& j);
    // The browser's total line over the listed servers: players and observers summed (positive observer
    // capacities only), online state Dummy, a classifier that lets everyone in; filed under kSumTier.
    static constexpr int32_t kSumTier = 2147483647;
    static GameServerInfo MakeSumRecord(const std::vector<const GameServerInfo*>& servers);
    // A public server record for a host and port given directly (the --connect launch option).
    static GameServerInfo ForAddress(const std::string& host, int port);
};

struct GetGameServersResponse {
    bool success = false;
    std::optional<std::vector<GameServerInfo>> servers;
    static GetGameServersResponse FromJson(const nlohmann::json& j);
};

struct EventTicket {
    std::optional<std::string> eventId;
    std::optional<std::string> ticketId;
    std::optional<std::string> signature;
    std::optional<std::string> description;
    int64_t expireMills = 0;

    static EventTicket FromJson(const nlohmann::json& j);
    nlohmann::ordered_json ToJson() const;
};

}  // namespace game
