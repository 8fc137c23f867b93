/*
 * Reads life records and the replies that carry them, writes a record back to JSON and decodes its
 * texts. ReadLifeFields serves both the server's records and those in board posts, which differ in
 * how birthTime is handled. Reading leaves names and last words encoded; Decode is a separate step
 * and should run once per record, because plain text such as "good" is itself valid base64 and
 * would be decoded again.
 */
#include "lineage/LifeLog.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/CultureManager.h"
#include "engine/Base64.h"
#include "engine/Utf8.h"

namespace game {

namespace {

// Null counts as absent, so the field keeps its default; a value of the wrong kind throws.
template <typename T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}

// withBirthTime is false for board posts, where birthTime may be a string that reading into an
// integer would reject with an exception.
void ReadLifeFields(const nlohmann::json& j, LifeLog& l, bool withBirthTime) {
    if (!j.is_object()) throw std::runtime_error("a life record is not a JSON object");
    Read(j, "playerId", l.playerId);
    Read(j, "serverId", l.serverId);
    Read(j, "parentId", l.parentId);
    Read(j, "displayId", l.displayId);
    Read(j, "eveId", l.eveId);
    Read(j, "male", l.male);
    if (withBirthTime) Read(j, "birthTime", l.birthTime);
    Read(j, "name", l.name);
    Read(j, "childIds", l.childIds);
    Read(j, "age", l.age);
    Read(j, "killerId", l.killerId);
    Read(j, "generation", l.generation);
    Read(j, "lastWords", l.lastWords);
}

}  // namespace

std::string LifeLog::DecodeText(const std::string& encoded) {
    auto bytes = engine::Base64Decode(encoded);
    if (!bytes) return encoded;
    // Valid base64 can still hold bytes that are not UTF-8, so the result is cleaned up before it
    // is used as text.
    return engine::SanitizeUtf8(*bytes);
}

void LifeLog::Decode(const std::string& languageCode) {
    lastWords = DecodeText(lastWords);
    name = CultureManager::ConvertNameFromServer(name, languageCode);
}

// The server has to match as well as the player id. A null `other` is never the same life.
bool LifeLog::IsSameLife(const LifeLog* other) const {
    return other && other->playerId == playerId && other->serverId == serverId;
}

bool LifeLog::IsSameFamily(const LifeLog* other) const {
    return other && other->eveId == eveId && other->serverId == serverId;
}

LifeLog LifeLog::FromJson(const nlohmann::json& j) {
    LifeLog l;
    ReadLifeFields(j, l, true);
    return l;
}

nlohmann::json LifeLog::ToJson() const {
    nlohmann::ordered_json j;
    j["playerId"] = playerId;
    j["serverId"] = serverId;
    j["parentId"] = parentId;
    j["displayId"] = displayId;
    j["eveId"] = eveId;
    j["male"] = male;
    j["birthTime"] = birthTime;
    j["name"] = name;
    j["childIds"] = childIds;
    j["age"] = age;
    j["killerId"] = killerId;
    j["generation"] = generation;
    j["lastWords"] = lastWords;
    return nlohmann::json::parse(j.dump());
}

LifeLog IntermediateLifeLog::ToLifeLog() const {
    LifeLog l = log;
    // Absent and empty text both leave 0, for which valid() returns false.
    l.birthTime = 0;
    if (birthTime && !birthTime->empty()) {
        const std::string& t = *birthTime;
        const auto v = ReadNumber<int64_t>(t);
        if (!v) throw std::runtime_error("The life's birth time is not a number: " + t);
        l.birthTime = *v;
    }
    return l;
}

// Text that is not a JSON object gives none, while a field of the wrong kind inside an object
// still throws, so callers have two kinds of failure to handle.
std::optional<IntermediateLifeLog> IntermediateLifeLog::Parse(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    IntermediateLifeLog out;
    ReadLifeFields(j, out.log, false);
    if (auto it = j.find("birthTime"); it != j.end() && !it->is_null()) {
        // A string is kept as it is and a number is turned into its digits, so 1700000000000 and
        // "1700000000000" reach ToLifeLog in the same form.
        if (it->is_string())
            out.birthTime = it->get<std::string>();
        else
            out.birthTime = it->dump();
    }
    return out;
}

void LineageLogsResponse::Decode(const std::string& languageCode) {
    for (auto& l : logs)
        if (l) l->Decode(languageCode);
}

// Absent or null "logs" give an empty list. A single bad entry throws and so fails the whole
// reply; the records in the list are still encoded.
LineageLogsResponse LineageLogsResponse::FromJson(const nlohmann::json& j) {
    LineageLogsResponse r;
    if (!j.is_object()) throw std::runtime_error("the reply is not a JSON object");
    Read(j, "success", r.success);
    if (auto it = j.find("logs"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("\"logs\" is not a list");
        for (const auto& e : *it) r.logs.push_back(std::make_shared<LifeLog>(LifeLog::FromJson(e)));
    }
    Read(j, "trace", r.trace);
    return r;
}

// As with the logs, absent or null "keys" give an empty list and any other value that is not an
// array throws.
LineageKeysResponse LineageKeysResponse::FromJson(const nlohmann::json& j) {
    LineageKeysResponse r;
    if (!j.is_object()) throw std::runtime_error("the reply is not a JSON object");
    Read(j, "success", r.success);
    if (auto it = j.find("keys"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("\"keys\" is not a list");
        for (const auto& e : *it) {
            LifeKey k;
            Read(e, "playerId", k.playerId);
            Read(e, "serverId", k.serverId);
            Read(e, "lineageId", k.lineageId);
            r.keys.push_back(std::move(k));
        }
    }
    return r;
}

}  // namespace game
