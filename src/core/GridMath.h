#pragma once
// Grid conversions (world positions to map cells) and random unit directions.
#include "engine/Math.h"

namespace game::Utilities {

class Vector {
public:
    // Each axis rounded half to even; coordinates beyond the 16-bit range raise std::overflow_error.
    static engine::Vec2Int FromFloatToInt(engine::Vec2 position);
    static engine::Vec2 From3To2(engine::Vec3 position) { return {position.x, position.y}; }
    static engine::Vec2Int From3To2Int(engine::Vec3 position) { return FromFloatToInt(From3To2(position)); }
    // A player (anything with a game object) whose world position falls in the cell.
    template <typename Player>
    static bool PlayerIsAtTarget(const Player& player, engine::Vec2Int cell) {
        const auto p = player.gameObject().position();
        return FromFloatToInt({p.x, p.y}) == cell;
    }
    static engine::Vec2 Random2();
    static engine::Vec3 Random3();
};

}  // namespace game::Utilities
