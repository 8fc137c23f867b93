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

    // Makes a notice type's text from its tokens; nothing when the tokens fit none of its constructors.
    using NoticeMaker = std::function<std::optional<std::string>(const std::vector<std::string>& tokens)>;
    // Registers a notice type by its full name (for example "ObserveUtils.CurseSuccess").
    static void RegisterNoticeType(const std::string& fullName, NoticeMaker maker);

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
    static std::map<std::string, NoticeMaker>& Registry();
};

}  // namespace game
