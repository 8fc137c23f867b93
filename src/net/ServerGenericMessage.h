#pragma once
// A notice from the game server whose wording the client does not know in advance: a format text per
// language, arguments (plain text, base64 words, or a client notice type made from the value) and display
// times.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageVariedText.h"

namespace game {

class ServerGenericMessage {
public:
    struct GenericArgument {
        std::string type;
        std::string value;
        // The argument's text: never fails; any failure gives the raw value.
        std::string ToObject() const;
    };

    // A client notice type the server may name: how it is made from an empty value (none: it has no
    // parameterless constructor) and from the value's tokens (nothing when they fit none of its constructors).
    struct NoticeType {
        std::function<std::string()> makeEmpty;
        std::function<std::optional<std::string>(const std::vector<std::string>& tokens)> makeFromTokens;
    };
    // Registers a notice type by its full name (for example "ObserveUtils.CurseSuccess"). Only registered
    // names are ever made: a name from the server chooses nothing else.
    static void RegisterNoticeType(const std::string& fullName, NoticeType type);
    // A type whose one constructor takes one text: it takes the value when it is one token (or none).
    static void RegisterTextNoticeType(const std::string& fullName, std::function<std::string(const std::string&)> make);

    // Reads the JSON record; throws on JSON that does not parse or is not an object.
    static ServerGenericMessage FromJson(const std::string& json);

    // The language in which the format text is taken.
    std::optional<std::string> language() const { return format.language(); }
    // The filled format; throws when the format is malformed or names a missing argument.
    std::string Print() const;

    LanguageVariedText format;
    std::vector<GenericArgument> args;
    float minShowSeconds = 0;
    float maxShowSeconds = 0;
    bool isPrivate = false;

private:
    static std::map<std::string, NoticeType>& Registry();
};

}  // namespace game
