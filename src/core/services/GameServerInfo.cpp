#include "core/services/GameServerInfo.h"

#include "core/TextSplit.h"

#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace game {

namespace {

void ReadText(const nlohmann::json& j, const char* key, std::optional<std::string>& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

template <typename T>
void ReadNumber(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number_integer()) {
        auto v = it->get<int64_t>();
        if (v >= int64_t(std::numeric_limits<T>::min()) && v <= int64_t(std::numeric_limits<T>::max())) out = T(v);
    }
}

void ReadBool(const nlohmann::json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}

}  // namespace

GameServerInfo GameServerInfo::FromJson(const nlohmann::json& j) {
    GameServerInfo s;
    if (!j.is_object()) return s;
    ReadText(j, "version", s.version);
    ReadNumber(j, "type", s.type);
    ReadNumber(j, "currPlayers", s.currPlayers);
    ReadNumber(j, "maxPlayers", s.maxPlayers);
    ReadBool(j, "shutdown", s.shutdown);
    ReadText(j, "serverId", s.serverId);
    ReadText(j, "addr", s.addr);
    ReadNumber(j, "port", s.port);
    ReadNumber(j, "currObservers", s.currObservers);
    ReadNumber(j, "maxObservers", s.maxObservers);
    ReadText(j, "loginCode", s.loginCode);
    ReadText(j, "name", s.name);
    ReadNumber(j, "startTime", s.startTime);
    ReadText(j, "extraId", s.extraId);
    ReadText(j, "extraAddr", s.extraAddr);
    ReadText(j, "extraCheckSum", s.extraCheckSum);
    ReadText(j, "settingsJson", s.settingsJson);
    if (auto it = j.find("classifier"); it != j.end() && it->is_object()) s.classifier = GameServerClassifier::FromJson(*it);
    if (auto it = j.find("settings"); it != j.end() && it->is_object())
        s.settings = PrivateServerSettings::Parse(it->dump());
    return s;
}

GameServerInfo GameServerInfo::ForAddress(const std::string& host, int port) {
    GameServerInfo s;
    s.serverId = engine::Base64Encode(host + ":" + std::to_string(port));
    s.addr = host;
    s.port = port;
    s.version = "";
    return s;
}

void GameServerInfo::ProcessExtra() {
    if (serverId) {
        std::string id = *serverId;
        while (!id.empty() && std::isspace(uint8_t(id.back()))) id.pop_back();
        serverId = id;
        if (!id.empty()) {
            const std::vector<std::string> pieces = SplitTextCopies(id, " ");
            serverId = pieces[0];
            if (pieces.size() >= 2) extraId = pieces[1];
        }
    }
    if (!addr || addr->empty()) return;
    std::vector<std::string> pieces;
    const std::string& a = *addr;
    size_t i = 0;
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
    addr = pieces[0];
    if (pieces.size() >= 2) extraAddr = pieces[1] == "none" ? std::nullopt : std::optional<std::string>(pieces[1]);
    extraCheckSum.reset();
    classifier.reset();
    if (pieces.size() == 3) {
        classifier = GameServerClassifier::Parse(pieces[2]);
        if (!classifier) engine::LogError("Deserialize classifier json failed.");
    }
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
    return bytes ? engine::SanitizeUtf8(*bytes) : *serverId;
}

GetGameServersResponse GetGameServersResponse::FromJson(const nlohmann::json& j) {
    GetGameServersResponse r;
    if (!j.is_object()) return r;
    ReadBool(j, "success", r.success);
    auto it = j.find("servers");
    if (it != j.end() && it->is_array()) {
        r.servers.emplace();
        for (auto& s : *it) r.servers->push_back(GameServerInfo::FromJson(s));
    }
    return r;
}

EventTicket EventTicket::FromJson(const nlohmann::json& j) {
    EventTicket t;
    if (!j.is_object()) return t;
    ReadText(j, "eventId", t.eventId);
    ReadText(j, "ticketId", t.ticketId);
    ReadText(j, "signature", t.signature);
    ReadText(j, "description", t.description);
    ReadNumber(j, "expireMills", t.expireMills);
    return t;
}

nlohmann::ordered_json EventTicket::ToJson() const {
    nlohmann::ordered_json j;
    auto text = [](const std::optional<std::string>& s) {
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
