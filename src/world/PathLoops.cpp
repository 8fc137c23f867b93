#include "world/PathLoops.h"

#include <cmath>

namespace game {

void RemoveDoubleBacks(std::vector<engine::Vec2Int>& path, engine::Vec2 pos) {
    int bestI = -1, bestJ = -1;
    const int n = static_cast<int>(path.size());
    for (int i = 0; i < n; ++i)
        for (int j = n - 1; j > i; --j) {
            if (j - i <= bestJ - bestI) break;
            if (path[i] == path[j]) {
                bestI = i;
                bestJ = j;
                break;
            }
        }
    if (bestI < 0) return;
    path.erase(path.begin() + bestI + 1, path.begin() + bestJ + 1);
    if (path.size() != 1) return;
    const engine::Vec2 p{float(path[0].x), float(path[0].y)};
    const engine::Vec2 toPos = pos - p;
    const engine::Vec2 u = toPos.SqrLength() <= 0.01f ? engine::Vec2{1, 0} : toPos.Normalized();
    const engine::Vec2 lead = p + u;
    path.insert(path.begin(), engine::Vec2Int{int(std::nearbyint(lead.x)), int(std::nearbyint(lead.y))});
}

}  // namespace game
