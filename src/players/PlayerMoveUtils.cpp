/*
 * Static helpers for walking paths held as lists of grid cells: they turn server paths into such
 * lists, estimate their length, search them and trim them.
 */
#include "players/PlayerMoveUtils.h"

#include <cmath>

#include "world/GridCells.h"
#include "world/PathLoops.h"
#include "world/WorldMap.h"

namespace game {

using engine::Vec2Int;

float PlayerMoveUtils::EstimatePathLength(const Path& path, int startIndex, int count) {
    const int n = static_cast<int>(path.size());
    // count is a number of cells, not steps, and a negative one means up to the end. For (0,0),
    // (1,0), (2,1), the whole path measures 1 + kDiagonalStep, while a count of 2 from index 0
    // measures 1.
    if (startIndex < 0) startIndex = 0;
    int end = count < 0 ? n : std::min(n, startIndex + count);
    float length = 0;
    for (int i = startIndex + 1; i < end; ++i) {
        const Vec2Int a = path[i - 1], b = path[i];
        length += (a.x == b.x || a.y == b.y) ? 1.0f : kDiagonalStep;
    }
    return length;
}

PlayerMoveUtils::Path PlayerMoveUtils::ConvertToClient(const std::vector<std::pair<int, int>>& serverPath,
                                                       Vec2Int anchor) {
    Path out;
    if (serverPath.empty()) return out;
    out.reserve(serverPath.size());
    // Only the first pair needs the anchor; each later pair is applied to this first cell, not to
    // the one before it.
    const Vec2Int first = GridCell(serverPath[0].first, serverPath[0].second, anchor);
    out.push_back(first);
    for (size_t i = 1; i < serverPath.size(); ++i)
        out.push_back(GridStep(first, serverPath[i].first, serverPath[i].second));
    return out;
}

PlayerMoveUtils::Path PlayerMoveUtils::ConvertToClient(const std::vector<std::pair<int, int>>& serverPath,
                                                       const WorldMap& map) {
    return ConvertToClient(serverPath, map.anchor());
}

int PlayerMoveUtils::FindIndex(const Path& path, int length, Vec2Int cell) {
    // length may exceed the path; the search stops at whichever ends first.
    const int n = std::min<int>(length, static_cast<int>(path.size()));
    for (int i = 0; i < n; ++i)
        if (path[i] == cell) return i;
    return -1;
}

Vec2Int PlayerMoveUtils::RoundToCell(engine::Vec2 p) {
    // In the default rounding mode halves go to the even cell: 2.5 gives 2 and 3.5 gives 4.
    return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
}

void PlayerMoveUtils::RemoveDoubleBacks(Path& path, float posX, float posY) {
    // The game:: prefix is needed, as the plain name would find this member instead of the free
    // function.
    game::RemoveDoubleBacks(path, engine::Vec2{posX, posY});
}

}  // namespace game
