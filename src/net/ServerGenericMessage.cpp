/*
 * Reads a JSON notice and turns it into display text. FromJson fills the record, leaving the
 * default for what is missing or of the wrong kind; Print takes the format text, checks its
 * placeholders, makes each argument's text and fills them in. Notice types have to be registered
 * before Print, or the argument shows its raw value.
 */
#include "net/ServerGenericMessage.h"

#include "core/TextSplit.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "core/CultureManager.h"
#include "engine/Base64.h"

namespace game {

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
    return SplitTextCopies(text, std::string_view(&sep, 1), EmptyPieces::Drop);
}

// Every placeholder names an existing argument and the braces are balanced.
void CheckFormat(const std::string& f, size_t argCount) {
    // With two arguments "{0} of {1}" passes, "{2}" and "{x}" throw, and "{{0}}" holds no
    // placeholder. What stands between the number and the closing brace is not checked.
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                ++i;
                continue;
            }
            throw std::runtime_error("unmatched closing brace");
        }
        if (f[i] != '{') continue;
        if (i + 1 < f.size() && f[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && f[j] == ' ') ++j;
        size_t index = 0;
        bool digits = false;
        // The bound stops a long row of digits from overflowing the index, which by then is at
        // least 1000000.
        while (j < f.size() && f[j] >= '0' && f[j] <= '9' && index < 1000000) {
            index = index * 10 + static_cast<size_t>(f[j] - '0');
            digits = true;
            ++j;
        }
        const size_t close = f.find('}', j);
        if (!digits || close == std::string::npos) throw std::runtime_error("malformed placeholder");
        if (index >= argCount) throw std::runtime_error("placeholder without an argument");
        i = close;
    }
}

}  // namespace

std::map<std::string, ServerGenericMessage::NoticeType>& ServerGenericMessage::Registry() {
    // Made on first use, so types can register from other files' static initialisers whatever
    // order these run in.
    static std::map<std::string, NoticeType> registry;
    return registry;
}

void ServerGenericMessage::RegisterNoticeType(const std::string& fullName, NoticeType type) {
    // A second registration of a name replaces the first.
    Registry()[fullName] = std::move(type);
}

void ServerGenericMessage::RegisterTextNoticeType(const std::string& fullName,
                                                  std::function<std::string(const std::string&)> make) {
    NoticeType type;
    // makeEmpty stays unset, so an empty value comes back as it is; a value of blanks alone gives
    // no tokens and calls make with an empty text.
    type.makeFromTokens = [make = std::move(make)](const std::vector<std::string>& tokens) -> std::optional<std::string> {
        // Constructors with fewer parameters than tokens are skipped; a last text parameter takes what is left.
        if (tokens.size() > 1) return std::nullopt;
        return make(tokens.empty() ? std::string() : tokens.front());
    };
    RegisterNoticeType(fullName, std::move(type));
}

std::string ServerGenericMessage::GenericArgument::ToObject() const {
    try {
        if (type == "plain") return value;
        if (type == "base64") {
            std::string out;
            // Each word is decoded by itself: "SGk= eW91" gives "Hi you". One word that does not
            // decode gives back the whole raw value.
            for (const auto& part : Split(value, ' ')) {
                auto decoded = engine::Base64Decode(part);
                if (!decoded) return value;
                if (!out.empty()) out += ' ';
                out += *decoded;
            }
            return out;
        }
        auto it = Registry().find(type);
        if (it == Registry().end()) return value;
        if (value.empty()) return it->second.makeEmpty ? it->second.makeEmpty() : value;
        if (!it->second.makeFromTokens) return value;
        // One comma makes commas the only separator: "a b,c" gives "a b" and "c".
        const char sep = value.find(',') != std::string::npos ? ',' : ' ';
        const auto start = value.find_first_not_of(" \t\r\n");
        const auto tokens = Split(start == std::string::npos ? std::string() : value.substr(start), sep);
        auto made = it->second.makeFromTokens(tokens);
        return made ? *made : value;
    } catch (...) {
        return value;
    }
}

ServerGenericMessage ServerGenericMessage::FromJson(const std::string& json) {
    const auto j = nlohmann::json::parse(json);
    if (!j.is_object()) throw std::runtime_error("notification is not an object");
    ServerGenericMessage m;
    if (auto it = j.find("format"); it != j.end() && it->is_object()) m.format = LanguageVariedText::FromJson(*it);
    if (auto it = j.find("args"); it != j.end() && it->is_array()) {
        // An element without usable fields is still added, as placeholders count arguments by
        // position.
        for (const auto& a : *it) {
            GenericArgument arg;
            if (a.contains("type") && a["type"].is_string()) arg.type = a["type"].get<std::string>();
            if (a.contains("value") && a["value"].is_string()) arg.value = a["value"].get<std::string>();
            m.args.push_back(std::move(arg));
        }
    }
    if (auto it = j.find("minShowSeconds"); it != j.end() && it->is_number()) m.minShowSeconds = it->get<float>();
    if (auto it = j.find("maxShowSeconds"); it != j.end() && it->is_number()) m.maxShowSeconds = it->get<float>();
    if (auto it = j.find("isPrivate"); it != j.end() && it->is_boolean()) m.isPrivate = it->get<bool>();
    return m;
}

std::string ServerGenericMessage::Print() const {
    const auto f = format.text();
    // A format without a text gives an empty result, not an error; OnNotification then shows
    // nothing.
    if (!f) return "";
    CheckFormat(*f, args.size());
    std::vector<std::string> objects;
    for (const auto& a : args) objects.push_back(a.ToObject());
    return CultureManager::Format(f, objects);
}

}  // namespace game
