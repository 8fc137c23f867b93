/*
 * Turns head-server JSON into records in two stages: the FromJson functions copy fields by key,
 * then ProcessExtra splits the composite id and address texts into their words and parses the
 * classifier and settings. ProcessExtra overwrites fields that FromJson filled, so it has to run
 * second, and once per record. ForAddress and MakeSumRecord build records without any JSON.
 */
#include "core/services/GameServerInfo.h"

#include "core/JsonFields.h"
#include "core/TextSplit.h"

#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace game {

namespace {

constexpr const char* kRecord = "Server record";

template <typename T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    json_fields::Read(j, kRecord, key, out);
}

}  // namespace

GameServerInfo GameServerInfo::FromJson(const nlohmann::json& j) {
    GameServerInfo s;
    if (!j.is_object()) return s;
    Read(j, "version", s.version);
    Read(j, "type", s.type);
    Read(j, "currPlayers", s.currPlayers);
    Read(j, "maxPlayers", s.maxPlayers);
    Read(j, "shutdown", s.shutdown);
    Read(j, "serverId", s.serverId);
    Read(j, "addr", s.addr);
    Read(j, "port", s.port);
    Read(j, "currObservers", s.currObservers);
    Read(j, "maxObservers", s.maxObservers);
    Read(j, "loginCode", s.loginCode);
    Read(j, "name", s.name);
    Read(j, "startTime", s.startTime);
    Read(j, "extraId", s.extraId);
    Read(j, "extraAddr", s.extraAddr);
    Read(j, "extraCheckSum", s.extraCheckSum);
    Read(j, "settingsJson", s.settingsJson);
    if (auto* c = json_fields::Object(j, kRecord, "classifier")) s.classifier = GameServerClassifier::FromJson(*c);
    // Parse takes text, so the object is dumped and parsed again. For a record with a usable
    // address, ProcessExtra later replaces both this value and the classifier.
    if (auto* o = json_fields::Object(j, kRecord, "settings")) s.settings = PrivateServerSettings::Parse(o->dump());
    return s;
}

GameServerInfo GameServerInfo::ForAddress(const std::string& host, int port) {
    GameServerInfo s;
    // Encoded the way DisplayName decodes it, so host "example.org" and port 7000 show as
    // "example.org:7000".
    s.serverId = engine::Base64Encode(host + ":" + std::to_string(port));
    s.addr = host;
    s.port = port;
    s.version = "";
    return s;
}

GameServerInfo GameServerInfo::MakeSumRecord(const std::vector<const GameServerInfo*>& servers) {
    GameServerInfo sum;
    sum.serverId = "";
    // Dummy (2) shifted into the online bits gives type 64: online() reads 2, while visibility(),
    // ticket() and observe() read 0.
    sum.type = int32_t(EOnline::Dummy) << 5;
    for (const auto* s : servers) {
        if (!s) continue;
        // Observers count as players in the total; the sum's own currObservers stays 0.
        sum.currPlayers += s->currPlayers + s->currObservers;
        sum.maxPlayers += s->maxPlayers;
        if (s->maxObservers > 0) sum.maxObservers += s->maxObservers;
    }
    GameServerClassifier c;
    c.language = "none";
    c.expression = "true";
    c.observe_expression = "true";
    c.tier = 0;
    sum.classifier = c;
    return sum;
}

// Not repeatable: the first call cuts addr down to its first word, so a second call would find no
// third word and drop the classifier.
void GameServerInfo::ProcessExtra() {
    if (serverId) {
        std::string id = *serverId;
        while (!id.empty() && std::isspace(uint8_t(id.back()))) id.pop_back();
        serverId = id;
        if (!id.empty()) {
            // "abc evt1" gives serverId "abc" and extraId "evt1". A single word leaves the extraId
            // that came from the JSON.
            const std::vector<std::string> pieces = SplitTextCopies(id, " ");
            serverId = pieces[0];
            if (pieces.size() >= 2) extraId = pieces[1];
        }
    }
    // Returning here leaves the classifier, settings and extraCheckSum as they were read.
    if (!addr || addr->empty()) return;
    std::vector<std::string> pieces;
    const std::string& a = *addr;
    size_t i = 0;
    // Takes up to three words, skipping runs of spaces. The third piece is the whole rest of the
    // text, because the classifier JSON may itself contain spaces: h1 none {"tier": 2} yields
    // "h1", "none" and {"tier": 2}.
    while (i < a.size() && pieces.size() < 3) {
        while (i < a.size() && a[i] == ' ') ++i;
        if (i >= a.size()) break;
        if (pieces.size() == 2) {
            pieces.push_back(a.substr(i));
            break;
        }
        size_t sp = a.find(' ', i);
        pieces.push_back(a.substr(i, sp == std::string::npos ? std::string::npos : sp - i));
        i = sp == std::string::npos ? a.size() : sp;
    }
    if (pieces.empty()) return;
    // This overwrites the text that the reference a points into; the pieces are copies and stay
    // valid.
    addr = pieces[0];
    // The word "none" clears extraAddr, whereas a missing second word keeps the earlier value.
    if (pieces.size() >= 2) extraAddr = pieces[1] == "none" ? std::nullopt : std::optional<std::string>(pieces[1]);
    extraCheckSum.reset();
    classifier.reset();
    if (pieces.size() == 3) {
        classifier = GameServerClassifier::Parse(pieces[2]);
        if (!classifier) engine::LogError("Deserialize classifier json failed.");
    }
    // From here on settings always holds a value, all zeros when settingsJson is absent, empty or
    // does not parse.
    settings = PrivateServerSettings{};
    if (settingsJson && !settingsJson->empty()) {
        auto parsed = PrivateServerSettings::Parse(*settingsJson);
        if (parsed)
            settings = *parsed;
        else
            engine::LogError("Deserialize server settings failed.");
    }
}

std::optional<std::string> GameServerInfo::TicketEventId() const {
    if (extraId && !extraId->empty()) return extraId;
    const int kind = ticket();
    if (kind == int(ETicket::EventNoTicket) || kind == int(ETicket::EventWithTicket)) return serverId;
    return extraId;
}

std::string GameServerInfo::DisplayName() const {
    if (!serverId) return "";
    auto bytes = engine::Base64Decode(*serverId);
    // The decoded bytes come from the network and need not be valid UTF-8, hence the sanitizing.
    return bytes ? engine::SanitizeUtf8(*bytes) : *serverId;
}

GetGameServersResponse GetGameServersResponse::FromJson(const nlohmann::json& j) {
    GetGameServersResponse r;
    if (!j.is_object()) return r;
    Read(j, "success", r.success);
    auto it = j.find("servers");
    if (it != j.end() && it->is_array()) {
        // An empty array gives an empty list, while a missing or mistyped key leaves none, which
        // HeadServerWebRequest treats as a failed reply.
        r.servers.emplace();
        for (auto& s : *it) r.servers->push_back(GameServerInfo::FromJson(s));
    }
    return r;
}

EventTicket EventTicket::FromJson(const nlohmann::json& j) {
    EventTicket t;
    if (!j.is_object()) return t;
    Read(j, "eventId", t.eventId);
    Read(j, "ticketId", t.ticketId);
    Read(j, "signature", t.signature);
    Read(j, "description", t.description);
    Read(j, "expireMills", t.expireMills);
    return t;
}

nlohmann::ordered_json EventTicket::ToJson() const {
    nlohmann::ordered_json j;
    auto text = [](const std::optional<std::string>& s) {
        // An absent text is written as null rather than left out, so the object has the same five
        // keys in the same order whatever the ticket holds.
        return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
    };
    j["eventId"] = text(eventId);
    j["ticketId"] = text(ticketId);
    j["signature"] = text(signature);
    j["description"] = text(description);
    j["expireMills"] = expireMills;
    return j;
}

}  // namespace game
