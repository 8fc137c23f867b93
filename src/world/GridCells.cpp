/*
 * Turns server cells and offsets into int grid coordinates, computing in 64 bits and letting
 * GridCoordinate check the range before narrowing.
 */
#include "world/GridCells.h"

#include <string>

namespace game {

int GridCoordinate(int64_t value) {
    if (value < -kGridCellLimit || value > kGridCellLimit)
        throw CellRangeError("Cell " + std::to_string(value) + " lies beyond the map's range.");
    return static_cast<int>(value);
}

engine::Vec2Int GridCell(int absX, int absY, engine::Vec2Int anchor, engine::Vec2Int origin) {
    // Widening the first operand makes the whole subtraction 64-bit: -2147483648 minus an anchor
    // of 1 throws instead of overflowing int.
    return {GridCoordinate(int64_t{absX} - anchor.x - origin.x), GridCoordinate(int64_t{absY} - anchor.y - origin.y)};
}

engine::Vec2Int GridStep(engine::Vec2Int from, int dx, int dy) {
    return {GridCoordinate(int64_t{from.x} + dx), GridCoordinate(int64_t{from.y} + dy)};
}

}  // namespace game
