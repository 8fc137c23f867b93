#pragma once
// The small enumerations shared by object kinds, instances, clothing and expansion pieces.
#include <cstdint>
#include <optional>
#include <string>

namespace game {

// An object's animation type.
enum class EAnimType : int32_t {
    ground = 0,
    held = 1,
    moving = 2,
    ground2 = 3,
    eating = 4,
    doing = 5,
    endAnimType = 6,  // never set on an object: "no type applied yet"
    extra = 7,
    extraB = 8,
    babyWiggle = 9,
    free = 10,  // parts posed by a custom animation
};

// The clothing kind of a definition.
enum class EClothing : int32_t { NotWearable = 0, Shoe = 1, Tunic = 2, Hat = 3, Bottom = 4, Backpack = 5, Belt = 6 };

// Which expansion pieces join up with each other.
enum class EExpansionType : int32_t {
    None = 0,
    Ditch = 1,
    Bridge = 2,
    BridgeEndNorth = 3,
    BridgeEndEast = 4,
    BridgeEndSouth = 5,
    BridgeEndWest = 6,
};

// A set of neighbour cells; north is +y.
enum class ENeighbourGrid : uint8_t {
    None = 0,
    North = 1,
    South = 2,
    West = 4,
    East = 8,
    NorthWest = 16,
    NorthEast = 32,
    SouthWest = 64,
    SouthEast = 128,
    All = 15,
    Side = 12,
    Pole = 3,
    NorthAndEast = 9,
    NorthAndWest = 5,
    SouthAndEast = 10,
    SouthAndWest = 6,
    AllButNorth = 14,
    AllButSouth = 13,
    AllButEast = 7,
    AllButWest = 11,
};

constexpr ENeighbourGrid operator|(ENeighbourGrid a, ENeighbourGrid b) {
    return static_cast<ENeighbourGrid>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr ENeighbourGrid operator&(ENeighbourGrid a, ENeighbourGrid b) {
    return static_cast<ENeighbourGrid>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr ENeighbourGrid operator~(ENeighbourGrid a) { return static_cast<ENeighbourGrid>(~static_cast<uint8_t>(a)); }
constexpr bool HasAny(ENeighbourGrid set, ENeighbourGrid bits) { return (set & bits) != ENeighbourGrid::None; }

// Names as authored in the data ("ground", "Hat", "Ditch"); nothing for an unknown name.
std::optional<EAnimType> ParseAnimType(const std::string& name);
std::optional<EClothing> ParseClothing(const std::string& name);
std::optional<EExpansionType> ParseExpansionType(const std::string& name);
const char* ToString(EAnimType t);

}  // namespace game
