#pragma once
// The world's user-facing texts: translated through the localization front and filled in.
#include <string>
#include <vector>

namespace game {

class WorldText {
public:
    // Translates a pattern of the interface and fills {0}, {1}, ... with the arguments (a placeholder's note
    // after ":" is ignored).
    static std::string FormatUi(const std::string& pattern, const std::vector<std::string>& args);
    // The translated name of an object description.
    static std::string ObjectName(const std::string& description);
    // Fills placeholders without translating.
    static std::string Fill(const std::string& pattern, const std::vector<std::string>& args);
};

}  // namespace game
