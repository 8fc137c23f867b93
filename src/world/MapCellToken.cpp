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

// The contained items after the first piece; each is an id, or an id and sub-item ids joined by ":".
std::vector<std::string> Items(const std::vector<std::string_view>& pieces, std::string_view whole) {
    std::vector<std::string> items;
    for (size_t i = 1; i < pieces.size(); ++i) {
        for (auto id : SplitViews(pieces[i], ':')) Number(id, whole);
        items.emplace_back(pieces[i]);
    }
    return items;
}

}  // namespace

MapCellToken MapCellToken::Parse(std::string_view token) {
    const auto commas = SplitViews(token, ',');
    const auto fields = SplitViews(commas[0], ':');
    // Three fields, or seven with the change log. Four to six cannot be read either way.
    if (fields.size() < 3 || (fields.size() > 3 && fields.size() < 7))
        throw MapFormatError("Map cell token has " + std::to_string(fields.size()) + " fields: \"" +
                             LoggedPiece(token) + "\"");
    MapCellToken t;
    t.biome = Number(fields[0], token);
    t.floorId = Number(fields[1], token);
    t.objectId = Number(fields[2], token);
    if (fields.size() > 3) {
        t.playerId = Number(fields[3], token);
        t.actionType = Number(fields[4], token);
        t.targetId = Number(fields[5], token);
        t.newTargetId = Number(fields[6], token);
    }
    t.items = Items(commas, token);
    return t;
}

MapTileContent MapTileContent::Parse(std::string_view content) {
    const auto commas = SplitViews(content, ',');
    MapTileContent c;
    c.objectId = Number(commas[0], content);
    c.items = Items(commas, content);
    return c;
}

}  // namespace game
