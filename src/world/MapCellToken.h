#pragma once
// The text forms of map cells that the game server sends.
//
// A map chunk cell token: "biome:floor:object" or "biome:floor:object:player:action:target:newTarget", then
// optionally contained items, each a "," and one item ("id" or "id:sub:sub..."). A map tile content: the
// object id, then optionally contained items in the same form. Numbers are decimal integers.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A cell text that does not follow its format.
class MapFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MapCellToken {
    int biome = -1;
    int floorId = 0;
    int objectId = 0;
    int playerId = 0;   // the change log's responsible player (-1 none); 0 in the short form
    int actionType = 0; // a TileChangeLog::ActionType; 0 in the short form
    int targetId = 0;
    int newTargetId = 0;
    std::vector<std::string> items;  // contained items in their text form

    // Throws MapFormatError.
    static MapCellToken Parse(std::string_view token);
};

struct MapTileContent {
    int objectId = 0;
    std::vector<std::string> items;

    // Throws MapFormatError.
    static MapTileContent Parse(std::string_view content);
};

}  // namespace game
