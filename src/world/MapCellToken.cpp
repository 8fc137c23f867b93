#include "world/MapCellToken.h"

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "core/TextSplit.h"

namespace game {

namespace {

int Number(std::string_view piece, std::string_view whole) {
    auto v = ReadNumber<int>(piece);
    if (!v) throw MapFormatError("Input string was not in a correct format: \"" + LoggedPiece(whole) + "\"");
    return *v;
}

// The contained items: what follows the first piece's ",", if anything; each is an id, or an id and sub-item
// ids joined by ":". A map holds thousands of cells a chunk, so the pieces are read where they lie.
std::vector<std::string> Items(std::string_view text, std::string_view whole) {
    std::vector<std::string> items;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return items;
    const TextPieces<16> listed(text.substr(comma + 1), ',');
    items.reserve(listed.size());
    for (std::string_view item : listed) {
        for (std::string_view id : TextPieces<8>(item, ':')) Number(id, whole);
        items.emplace_back(item);
    }
    return items;
}

}  // namespace

MapCellToken MapCellToken::Parse(std::string_view token) {
    // Three fields, or seven with the change log (more are not read). Four to six cannot be read either way.
    constexpr size_t kFields = 7;
    const TextPieces<kFields + 1> fields(token.substr(0, token.find(',')), ':');
    const size_t count = fields.size();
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
