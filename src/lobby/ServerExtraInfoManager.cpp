/*
 * Reads server descriptions from JSON and keeps them in two caches, a map in memory and files in
 * the data folder. A request first tries the caches with a checksum comparison; on a miss it
 * starts a download routine, which parses the text, answers the caller and fills the caches. The
 * address is the key for both: as it stands in the map, hashed as the file name. Answers therefore
 * come either within the call or some frames later, and callers have to cope with both.
 */
#include "lobby/ServerExtraInfoManager.h"

#include <nlohmann/json.hpp>

#include "core/Guid.h"
#include "core/JsonFields.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "lobby/WebDownload.h"

namespace game {

namespace {

nlohmann::ordered_json TextsJson(const LanguageVariedText& t) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // Only languages that have a text are written, so an absent one is not turned into an empty
    // string in the cache file.
    for (const auto& code : LanguageVariedText::kCodes())
        if (auto* f = t.Field(code); f && *f) j[code] = **f;
    return j;
}

constexpr const char* kRecord = "Server description";

// Gives empty texts when json_fields::Object finds no object under the key.
LanguageVariedText Texts(const nlohmann::json& j, const char* key) {
    const auto* o = json_fields::Object(j, kRecord, key);
    return o ? LanguageVariedText::FromJson(*o) : LanguageVariedText{};
}

}  // namespace

ServerExtraInfo ServerExtraInfo::FromJson(const nlohmann::json& j) {
    ServerExtraInfo e;
    // A value that is not an object yields the defaults; Parse rejects such input before it gets
    // here.
    if (!j.is_object()) return e;
    e.nameOverride = Texts(j, "nameOverride");
    json_fields::Read(j, kRecord, "priority", e.priority);
    e.shortDescription = Texts(j, "shortDescription");
    e.longDescription = Texts(j, "longDescription");
    json_fields::Read(j, kRecord, "beginTimeMillis", e.beginTimeMillis);
    json_fields::Read(j, kRecord, "endTimeMillis", e.endTimeMillis);
    return e;
}

std::optional<ServerExtraInfo> ServerExtraInfo::Parse(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line turns into none.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return FromJson(j);
}

nlohmann::ordered_json ServerExtraInfo::ToJson() const {
    nlohmann::ordered_json j;
    j["nameOverride"] = TextsJson(nameOverride);
    j["priority"] = priority;
    j["shortDescription"] = TextsJson(shortDescription);
    j["longDescription"] = TextsJson(longDescription);
    // An absent time is written as null, so the key is present in either case.
    j["beginTimeMillis"] = beginTimeMillis ? nlohmann::ordered_json(*beginTimeMillis) : nullptr;
    j["endTimeMillis"] = endTimeMillis ? nlohmann::ordered_json(*endTimeMillis) : nullptr;
    return j;
}

std::string ServerExtraInfoManager::GetMD5Hash(const std::string& text) { return Md5UpperHex(text); }

// Looks in memory first, then in the cache file, whose content is moved into memory so that later
// calls need no disk access. With compare set, the stored checksum has to equal the given one;
// without it, whatever is stored for the address is returned.
std::optional<ServerExtraInfo> ServerExtraInfoManager::GetCachedExtraInfo(const std::optional<std::string>& address,
                                                                         const std::optional<std::string>& checksum,
                                                                         bool compare) {
    if (!address || address->empty()) return std::nullopt;
    auto it = m_cached.find(*address);
    if (it == m_cached.end()) {
        auto& folder = engine::Engine::Current().dataFolder();
        const std::string name = GetMD5Hash(*address);
        // An empty root means there is no data folder, and only the memory cache is used.
        if (!folder.root().empty() && folder.Exists(name)) {
            auto text = folder.Read(name);
            // An unreadable file becomes a null value here and goes the same way as one that does
            // not parse: it is logged and deleted, so it is not tried again.
            auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
            if (text && !j.is_discarded() && j.is_object()) {
                Hosted h;
                if (auto e = j.find("extra"); e != j.end() && e->is_object()) h.extra = ServerExtraInfo::FromJson(*e);
                if (auto c = j.find("checkSum"); c != j.end() && c->is_string()) h.checkSum = c->get<std::string>();
                it = m_cached.emplace(*address, std::move(h)).first;
            } else {
                engine::LogWarning("A cached server description does not parse; it is deleted: " + name);
                folder.Delete(name);
            }
        }
    }
    if (it == m_cached.end() || !it->second.extra) return std::nullopt;
    // These are optionals, so none equals none: an entry stored without a checksum matches only a
    // caller who gives none.
    if (compare && it->second.checkSum != checksum) return std::nullopt;
    return it->second.extra;
}

void ServerExtraInfoManager::RetrieveExtraInfo(const std::optional<std::string>& address,
                                               const std::optional<std::string>& checksum, Answer answer) {
    if (auto found = GetCachedExtraInfo(address, checksum, true)) {
        if (answer) answer(found, std::nullopt);
        return;
    }
    if (!address || address->empty()) {
        if (answer) answer(std::nullopt, std::string("no description address"));
        return;
    }
    // Drops an entry whose checksum did not match. The cache file stays until a successful
    // download with a checksum writes it again.
    m_cached.erase(*address);
    StartRoutine(Download(*address, checksum, std::move(answer)));
}

// The parameters are taken by value because the routine goes on after its caller has returned;
// references could dangle by then.
engine::Routine ServerExtraInfoManager::Download(std::string address, std::optional<std::string> checksum,
                                                 Answer answer) {
    ++m_downloads;
    auto download = WebDownload::Start(address);
    auto pending = [download] { return download->keepWaiting(); };
    co_await engine::While(pending);
    if (download->error()) {
        if (answer) answer(std::nullopt, download->error());
        co_return;
    }
    auto extra = ServerExtraInfo::Parse(download->text());
    if (!extra) {
        if (answer) answer(std::nullopt, std::string("the description is not a JSON object"));
        co_return;
    }
    if (answer) answer(extra, std::nullopt);
    // The checksum kept is the one the caller gave; it is not computed from the text.
    m_cached[address] = Hosted{extra, checksum};
    // Without a checksum the description stays in memory only.
    if (checksum && !checksum->empty()) {
        nlohmann::ordered_json j;
        j["extra"] = extra->ToJson();
        j["checkSum"] = *checksum;
        auto& folder = engine::Engine::Current().dataFolder();
        // A failed write is only logged, since the answer has been given and the memory cache is
        // filled.
        if (!folder.root().empty() && !folder.Write(GetMD5Hash(address), j.dump()))
            engine::LogWarning("A server description could not be cached: " + GetMD5Hash(address));
    }
}

}  // namespace game
