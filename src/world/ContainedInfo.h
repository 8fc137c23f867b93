#pragma once
// The tree of object ids that describes what a container holds (a held object and its contents, the contents
// of an object on a cell, the clothing of a player and what is in each piece), and its text forms.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct ContainedInfo {
    int32_t objectId = 0;  // may be a used or variant id; 0 an empty slot
    std::vector<ContainedInfo> contained;  // in slot order

    bool operator==(const ContainedInfo&) const = default;

    // The text form of one object with its contents: "330,120:31:31,0,57".
    std::string ToString() const;
    // Parses that form (the object's id, then one piece per contained item). Nothing on a malformed piece.
    static std::optional<ContainedInfo> FromString(std::string_view text);
    // The clothing form: exactly 7 slot entries separated by ";", each "id" or "id,item,item". Fewer or more
    // entries give an empty list; a malformed entry gives nothing.
    static std::optional<ContainedInfo> ClothingFromString(std::string_view text);
    std::string ToClothingString() const;
};

class ContainerUtils {
public:
    // Fills the tree's contained list from tokens: each token split at every delimiter character (empty pieces
    // count); the first piece is a child's id, each further piece one sub-item. Throws std::invalid_argument on
    // a piece that is not a decimal integer (an empty token, a doubled delimiter).
    static void ParseString(const std::vector<std::string>& tokens, ContainedInfo& tree, const std::string& delimiters = ":");
    static bool IsSame(const ContainedInfo* a, const ContainedInfo* b);
    // A strict decimal integer (optional sign); throws std::invalid_argument otherwise.
    static int32_t ParseId(std::string_view piece);
};

// Splits at a single character; empty pieces are kept.
std::vector<std::string> SplitKeepEmpty(std::string_view text, char sep);

}  // namespace game
