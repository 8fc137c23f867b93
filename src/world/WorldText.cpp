/*
 * Translates interface patterns and object descriptions through Tr, and fills numbered
 * placeholders in text that needs no translation.
 */
#include "world/WorldText.h"

#include "core/NumberText.h"
#include "core/CultureManager.h"
#include "world/MapCellToken.h"

namespace game {

std::string WorldText::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i);
            if (close != std::string::npos) {
                std::string_view inner(pattern.data() + i + 1, close - i - 1);
                const size_t colon = inner.find(':');
                // Only the part before a colon is the number: "{1:count}" reads 1 and takes the
                // second argument.
                auto index = ReadNumber<int>(inner.substr(0, colon));
                if (index && *index >= 0 && static_cast<size_t>(*index) < args.size()) {
                    out += args[*index];
                    i = close;
                    continue;
                }
            }
        }
        // An opening brace without a close, a valid number or a matching argument is copied as it
        // stands. Inserted arguments are not scanned again, so braces inside them stay literal.
        out += pattern[i];
    }
    return out;
}

std::string WorldText::FormatUi(const std::string& pattern, const std::vector<std::string>& args) {
    return CultureManager::Format(Tr::ui(pattern), args);
}

std::string WorldText::ObjectName(const std::string& description) { return Tr::objects(description); }

}  // namespace game
