#pragma once
// Server descriptions: a JSON document at a server's description address (translated display name, short and
// long description, priority). ServerExtraInfoManager answers them from memory, from a cache file in the data
// folder (named by the upper-case hex MD5 of the address; written only for callers that give a checksum), or
// by downloading. The downloaded text is read field by field (a field of the wrong kind stays absent).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/LanguageVariedText.h"
#include "core/Singleton.h"
#include "engine/Routine.h"

namespace game {

struct ServerExtraInfo {
    LanguageVariedText nameOverride;
    int32_t priority = 0;
    LanguageVariedText shortDescription;
    LanguageVariedText longDescription;
    std::optional<std::string> beginTimeMillis;
    std::optional<std::string> endTimeMillis;

    // None when the text is not a JSON object.
    static std::optional<ServerExtraInfo> Parse(const std::string& text);
    static ServerExtraInfo FromJson(const nlohmann::json& j);
    nlohmann::ordered_json ToJson() const;
};

class ServerExtraInfoManager : public Singleton<ServerExtraInfoManager, SingletonRule::FirstAwakeKept> {
public:
    struct Hosted {
        std::optional<ServerExtraInfo> extra;
        std::optional<std::string> checkSum;
    };
    // (description or none, error text or none)
    using Answer = std::function<void(const std::optional<ServerExtraInfo>&, const std::optional<std::string>&)>;

    static std::string GetMD5Hash(const std::string& text);
    std::optional<ServerExtraInfo> GetCachedExtraInfo(const std::optional<std::string>& address,
                                                      const std::optional<std::string>& checksum, bool compare);
    // Answers at once when cached, else after a download (a routine on this manager).
    void RetrieveExtraInfo(const std::optional<std::string>& address, const std::optional<std::string>& checksum,
                           Answer answer);
    // Downloads made so far (tests read it).
    int downloads() const { return m_downloads; }

private:
    engine::Routine Download(std::string address, std::optional<std::string> checksum, Answer answer);

    std::map<std::string, Hosted> m_cached;
    int m_downloads = 0;
};

}  // namespace game
