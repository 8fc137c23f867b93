/*
 * Searches a grid with A*, using a priority queue in which outdated entries stay until they are
 * popped and skipped. The per-cell arrays are sized once and reused; a search number written into
 * m_stamp and m_closed tells which entries belong to the current search. FindPath changes these
 * shared arrays, so one instance must not run two searches at the same time.
 */
#include "world/GridPathFinder.h"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <tuple>

namespace game {

// Negative sizes become 0, and Inside then rejects all cells. The other arrays take their size
// from m_walkable, which therefore has to stay declared before them.
GridPathFinder::GridPathFinder(int width, int height)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_walkable(static_cast<size_t>(m_width) * m_height, 1),
      m_g(m_walkable.size(), 0),
      m_parent(m_walkable.size(), -1),
      m_stamp(m_walkable.size(), 0),
      m_closed(m_walkable.size(), 0) {}

void GridPathFinder::SetWalkable(int x, int y, bool walkable) {
    if (Inside({x, y})) m_walkable[Index(x, y)] = walkable ? 1 : 0;
}

bool GridPathFinder::IsWalkable(int x, int y) const { return Inside({x, y}) && m_walkable[Index(x, y)] != 0; }

void GridPathFinder::Fill(bool walkable) { std::fill(m_walkable.begin(), m_walkable.end(), walkable ? 1 : 0); }

int GridPathFinder::Distance(engine::Vec2Int a, engine::Vec2Int b) {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    // From (0, 0) to (5, 2): two diagonal steps and three straight ones, 28 + 30 = 58.
    return 14 * std::min(dx, dy) + 10 * (std::max(dx, dy) - std::min(dx, dy));
}

std::vector<engine::Vec2Int> GridPathFinder::FindPath(engine::Vec2Int start, engine::Vec2Int target) {
    if (!Inside(start) || !Inside(target) || start == target) return {};
    if (++m_search == 0) {  // wrapped: forget every stamp
        // Fresh arrays hold 0, so a search numbered 0 would take untouched cells for visited ones.
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        std::fill(m_closed.begin(), m_closed.end(), 0);
        m_search = 1;
    }
    // Open entries: (f, h, sequence, cell); the smallest f first, then the smallest h, then the oldest.
    using Entry = std::tuple<int, int, uint32_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    uint32_t seq = 0;
    const int startIdx = Index(start.x, start.y), targetIdx = Index(target.x, target.y);
    m_stamp[startIdx] = m_search;
    m_g[startIdx] = 0;
    m_parent[startIdx] = -1;
    open.emplace(Distance(start, target), Distance(start, target), seq++, startIdx);

    int nearest = startIdx, nearestH = Distance(start, target);
    static constexpr int kDirs[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    bool reached = false;
    while (!open.empty()) {
        auto [f, h, s, idx] = open.top();
        open.pop();
        if (m_closed[idx] == m_search) continue;
        m_closed[idx] = m_search;
        // Strictly smaller, so among equally near cells the one closed first is kept for the
        // fallback answer.
        if (h < nearestH) {
            nearestH = h;
            nearest = idx;
        }
        // Tested when the cell is popped, not when it is pushed, because a cheaper way to it may
        // still turn up in between.
        if (idx == targetIdx) {
            reached = true;
            break;
        }
        const int x = idx % m_width, y = idx / m_width;
        for (auto& d : kDirs) {
            const int nx = x + d[0], ny = y + d[1];
            if (!IsWalkable(nx, ny)) continue;
            const bool diagonal = d[0] != 0 && d[1] != 0;
            // Going from (1, 1) to (2, 2) needs both (2, 1) and (1, 2) walkable.
            if (diagonal && (!IsWalkable(x + d[0], y) || !IsWalkable(x, y + d[1]))) continue;
            const int n = Index(nx, ny);
            if (m_closed[n] == m_search) continue;
            const int g = m_g[idx] + (diagonal ? 14 : 10);
            // The stamp is checked first, since m_g may still hold a cost from an earlier search.
            if (m_stamp[n] == m_search && m_g[n] <= g) continue;
            m_stamp[n] = m_search;
            m_g[n] = g;
            m_parent[n] = idx;
            const int nh = Distance({nx, ny}, target);
            open.emplace(g + nh, nh, seq++, n);
        }
    }
    // This can be the start cell itself, when no explored cell lies nearer to the target.
    if (!reached) return {engine::Vec2Int{nearest % m_width, nearest / m_width}};
    std::vector<engine::Vec2Int> path;
    // Parents lead from the target back to the start, whose parent is -1, so the list is reversed
    // afterwards.
    for (int i = targetIdx; i != -1; i = m_parent[i]) path.push_back({i % m_width, i / m_width});
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace game
