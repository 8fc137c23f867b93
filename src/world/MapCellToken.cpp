#include "world/MapCellToken.h"

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "core/TextSplit.h"

namespace game {

std::vector<std::string_view> SplitViews(std::string_view text, char sep) {
    return SplitText(text, std::string_view(&sep, 1));
}

namespace {

int Number(std::string_view piece, std::string_view whole) {
    auto v = ReadNumber<int>(piece);
    if (!v) throw MapFormatError("Input string was not in a correct format: \"" + LoggedPiece(whole) + "\"");
    return *v;
}

// Hands each piece of `text` between separators to `take`, empty ones too, in order; a map holds thousands of
// cells a chunk, so the pieces are read where they lie rather than listed.
template <typename Take>
void ForEachPiece(std::string_view text, char sep, Take&& take) {
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        take(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// The contained items: what follows the first piece's ",", if anything; each is an id, or an id and sub-item
// ids joined by ":".
std::vector<std::string> Items(std::string_view text, std::string_view whole) {
    std::vector<std::string> items;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return items;
    ForEachPiece(text.substr(comma + 1), ',', [&](std::string_view item) {
        ForEachPiece(item, ':', [&](std::string_view id) { Number(id, whole); });
        items.emplace_back(item);
    });
    return items;
}

}  // namespace

MapCellToken MapCellToken::Parse(std::string_view token) {
    // Three fields, or seven with the change log (more are not read). Four to six cannot be read either way.
    constexpr size_t kFields = 7;
    std::string_view fields[kFields];
    size_t count = 0;
    ForEachPiece(token.substr(0, token.find(',')), ':', [&](std::string_view field) {
        if (count < kFields) fields[count] = field;
        ++count;
    });
    if (count < 3 || (count > 3 && count < kFields))
        throw MapFormatError("Map cell token has " + std::to_string(count) + " fields: \"" + LoggedPiece(token) + "\"");
    MapCellToken t;
    t.biome = Number(fields[0], token);
    t.floorId = Number(fields[1], token);
    t.objectId = Number(fields[2], token);
    if (count > 3) {
        t.playerId = Number(fields[3], token);
        t.actionType = Number(fields[4], token);
        t.targetId = Number(fields[5], token);
        t.newTargetId = Number(fields[6], token);
    }
    t.items = Items(token, token);
    return t;
}

MapTileContent MapTileContent::Parse(std::string_view content) {
    MapTileContent c;
    c.objectId = Number(content.substr(0, content.find(',')), content);
    c.items = Items(content, content);
    return c;
}

}  // namespace game
