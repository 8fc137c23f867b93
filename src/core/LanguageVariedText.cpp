/*
 * Picks one text for the user out of several languages. FromJson fills the fields, language()
 * chooses a code by way of Contains, and text() fetches that code's field through Get.
 */
#include "core/LanguageVariedText.h"

#include <nlohmann/json.hpp>

#include "core/GlobalSettingsManager.h"

namespace game {

// The order decides the last fallback in language(). Each code listed needs its branch in Field,
// since FromJson dereferences that result without a null check.
const std::vector<std::string>& LanguageVariedText::kCodes() {
    static const std::vector<std::string> k = {"en", "es", "pt", "ru", "de", "fr", "zh", "ja", "ko"};
    return k;
}

const std::optional<std::string>* LanguageVariedText::Field(const std::string& c) const {
    if (c == "en") return &en;
    if (c == "es") return &es;
    if (c == "pt") return &pt;
    if (c == "ru") return &ru;
    if (c == "de") return &de;
    if (c == "fr") return &fr;
    if (c == "zh") return &zh;
    if (c == "ja") return &ja;
    if (c == "ko") return &ko;
    return nullptr;
}

std::optional<std::string> LanguageVariedText::Get(const std::string& langCode) const {
    if (auto* f = Field(langCode)) return *f;
    return std::nullopt;
}

// An empty string counts as not held, so language() passes over it, although Get still returns it.
bool LanguageVariedText::Contains(const std::string& langCode) const {
    auto v = Get(langCode);
    return v && !v->empty();
}

// With "ja" as first language and only de and fr filled, both early tests fail and the loop
// returns "de".
std::optional<std::string> LanguageVariedText::language() const {
    const std::string& first = GlobalSettingsManager::instance().firstLanguage();
    if (Contains(first)) return first;
    if (Contains("en")) return std::string("en");
    for (auto& c : kCodes())
        if (Contains(c)) return c;
    return std::nullopt;
}

std::optional<std::string> LanguageVariedText::text() const {
    auto l = language();
    return l ? Get(*l) : std::nullopt;
}

LanguageVariedText LanguageVariedText::FromJson(const nlohmann::json& j) {
    LanguageVariedText t;
    if (!j.is_object()) return t;
    for (auto& c : kCodes()) {
        auto it = j.find(c);
        // The cast is allowed because t itself is not const.
        if (it != j.end() && it->is_string()) *const_cast<std::optional<std::string>*>(t.Field(c)) = it->get<std::string>();
    }
    return t;
}

}  // namespace game
