#pragma once
// The lineage server's record of one life, the replies that carry such records, and the form in which a
// family-board post carries a life. Names and last words travel encoded: a record leaves the request that
// brought it decoded (Decode), so every text it holds is display text. That text is untrusted: whoever shows
// it in rich text escapes it first (engine::ui::EscapeRichText).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/services/LocalRecordsManager.h"

namespace game {

struct LifeLog {
    int32_t playerId = 0;
    std::string serverId;
    int32_t parentId = 0;       // -1: the life started a family
    int32_t displayId = 0;      // the person object that shows the life
    int32_t eveId = 0;          // the family's first ancestor, -1 when unknown
    bool male = false;
    int64_t birthTime = 0;      // ms since 1970-01-01 UTC
    std::string name;
    std::vector<int32_t> childIds;
    float age = 0;              // at death, in years; negative while the life goes on
    int32_t killerId = 0;       // -1 nobody; > 0 a player; else minus the killing object's id
    int32_t generation = 0;
    std::string lastWords;

    bool valid() const { return birthTime > 0; }
    // Decodes lastWords (base64 of UTF-8, kept when it is not) and name (the display name in the order of
    // the language given, "Nameless" for none) in place.
    void Decode(const std::string& languageCode);
    // Base64 of UTF-8 to text; the input unchanged when it is not base64.
    static std::string DecodeText(const std::string& encoded);
    bool IsSameLife(const LifeLog* other) const;
    bool IsSameFamily(const LifeLog* other) const;

    // The record read from its JSON form (absent fields keep their defaults; a field of the wrong kind throws).
    static LifeLog FromJson(const nlohmann::json& j);
    // The JSON form, fields in their wire order.
    nlohmann::json ToJson() const;
};

using LifeLogPtr = std::shared_ptr<const LifeLog>;

// A life as a family-board post carries it: birthTime as decimal text.
struct IntermediateLifeLog {
    LifeLog log;                    // every field but birthTime
    std::optional<std::string> birthTime;
    // The life with birthTime read as a number (none gives 0); a text that is no number throws.
    LifeLog ToLifeLog() const;
    // Reads the thirteen fields; none when the text is not a JSON object.
    static std::optional<IntermediateLifeLog> Parse(const std::string& text);
};

struct LineageLogsResponse {
    bool success = false;
    std::vector<std::shared_ptr<LifeLog>> logs;
    std::vector<int32_t> trace;
    void Decode(const std::string& languageCode);
    static LineageLogsResponse FromJson(const nlohmann::json& j);
};

struct LineageKeysResponse {
    bool success = false;
    std::vector<LifeKey> keys;
    static LineageKeysResponse FromJson(const nlohmann::json& j);
};

}  // namespace game
