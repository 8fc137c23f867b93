/*
 * Cuts the widest loop out of a walking path in place, and maps a cell to the path cell that
 * stands for it.
 */
#include "world/PathLoops.h"

#include <algorithm>
#include <cmath>

namespace game {

void RemoveDoubleBacks(std::vector<engine::Vec2Int>& path, engine::Vec2 pos) {
    int bestI = -1, bestJ = -1;
    const int n = static_cast<int>(path.size());
    for (int i = 0; i < n; ++i)
        for (int j = n - 1; j > i; --j) {
            // The span shrinks as j falls, so no later j can beat the best; stopping on equal
            // spans keeps the smallest i.
            if (j - i <= bestJ - bestI) break;
            if (path[i] == path[j]) {
                bestI = i;
                bestJ = j;
                break;
            }
        }
    if (bestI < 0) return;
    // For cells A B C B D, bestI = 1 and bestJ = 3: C and the second B go, A B D stays.
    path.erase(path.begin() + bestI + 1, path.begin() + bestJ + 1);
    if (path.size() != 1) return;
    const engine::Vec2 p{float(path[0].x), float(path[0].y)};
    const engine::Vec2 toPos = pos - p;
    const engine::Vec2 u = toPos.SqrLength() <= 0.01f ? engine::Vec2{1, 0} : toPos.Normalized();
    const engine::Vec2 lead = p + u;
    // Rounding each axis allows a diagonal lead: p (2, 2) with u (0.71, 0.71) gives (3, 3).
    path.insert(path.begin(), engine::Vec2Int{int(std::nearbyint(lead.x)), int(std::nearbyint(lead.y))});
}

engine::Vec2Int NearestPathCell(const std::vector<engine::Vec2Int>& path, engine::Vec2Int cell) {
    if (path.empty() || std::find(path.begin(), path.end(), cell) != path.end()) return cell;
    engine::Vec2Int nearest = cell;
    long best = -1;
    for (const engine::Vec2Int& c : path) {
        const long dx = c.x - cell.x, dy = c.y - cell.y;
        const long d = dx * dx + dy * dy;
        if (best < 0 || d <= best) {
            best = d;
            nearest = c;
        }
    }
    return nearest;
}

}  // namespace game
