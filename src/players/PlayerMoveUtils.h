#pragma once
// The path operations of local walking (players and companion creatures): paths are lists of grid cells; a
// cell (x, y) stands at the world position (x, y).
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace game {

class WorldMap;

class PlayerMoveUtils {
public:
    using Path = std::vector<engine::Vec2Int>;

    // The length of a diagonal step on a walk (slightly above the square root of two).
    static constexpr float kDiagonalStep = 1.4142356f;

    // The walking length of `count` points from startIndex on (-1: to the end): 1 per straight step (a
    // repeated cell included), kDiagonalStep per diagonal one; 0 when fewer than two points are covered.
    static float EstimatePathLength(const Path& path, int startIndex, int count);
    // A server path (its first point a world cell, every further point an offset from it) in grid cells.
    static Path ConvertToClient(const std::vector<std::pair<int, int>>& serverPath, engine::Vec2Int anchor);
    static Path ConvertToClient(const std::vector<std::pair<int, int>>& serverPath, const WorldMap& map);
    // The index of the first occurrence of the cell among the first `length` points, or -1.
    static int FindIndex(const Path& path, int length, engine::Vec2Int cell);
    // Cuts out the longest loop (the points after the first of the farthest-apart pair of equal cells up to
    // and including the second); a single point left gets a lead point before it, toward the position.
    static void RemoveDoubleBacks(Path& path, float posX, float posY);
    static engine::Vec2 ToFloat(engine::Vec2Int cell) { return {float(cell.x), float(cell.y)}; }
    // Rounds each axis to the nearest integer, halves to even.
    static engine::Vec2Int RoundToCell(engine::Vec2 p);
};

}  // namespace game
