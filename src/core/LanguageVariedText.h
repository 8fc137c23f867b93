#pragma once
// One text in several languages, as server and configuration records carry it (JSON keys "en", "es", ...).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace game {

struct LanguageVariedText {
    std::optional<std::string> en, es, pt, ru, de, fr, zh, ja, ko;

    static const std::vector<std::string>& kCodes();

    // The field of a code; none for an empty or unknown code.
    const std::optional<std::string>* Field(const std::string& langCode) const;
    std::optional<std::string> Get(const std::string& langCode) const;
    bool Contains(const std::string& langCode) const;
    // The user's first language when held, else "en", else the first held code of kCodes.
    std::optional<std::string> language() const;
    std::optional<std::string> text() const;

    // From a JSON object; fields that are absent or not texts stay none.
    static LanguageVariedText FromJson(const nlohmann::json& j);
};

}  // namespace game
