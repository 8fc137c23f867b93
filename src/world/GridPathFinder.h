#pragma once
// A* over a rectangle of walkable flags, eight neighbours, 10 per straight step and 14 per diagonal step.
//
// FindPath answers:
//  - an empty list when start and target are the same cell;
//  - the cells from start to target, both included, when the target can be reached;
//  - otherwise a single cell: the explored cell nearest to the target (by the same 10/14 measure; ties go to
//    the cell found first).
// A diagonal step never cuts a corner: it is taken only when both straight cells beside it are walkable, so a
// path never squeezes between two blocked cells that touch at a corner. The start cell is always a valid start
// (a player may stand on a cell that another object blocks); the target must be walkable to be reached.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace game {

class GridPathFinder {
public:
    GridPathFinder(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool Inside(engine::Vec2Int c) const { return c.x >= 0 && c.y >= 0 && c.x < m_width && c.y < m_height; }

    void SetWalkable(int x, int y, bool walkable);
    bool IsWalkable(int x, int y) const;
    void Fill(bool walkable);

    // start and target must lie inside the grid (an empty list otherwise).
    std::vector<engine::Vec2Int> FindPath(engine::Vec2Int start, engine::Vec2Int target);

    // The step measure: 10 per straight step, 14 per diagonal step.
    static int Distance(engine::Vec2Int a, engine::Vec2Int b);

private:
    int Index(int x, int y) const { return x + y * m_width; }

    int m_width, m_height;
    std::vector<uint8_t> m_walkable;
    // Search state, kept between searches to spare allocations.
    std::vector<int> m_g;
    std::vector<int> m_parent;
    std::vector<uint32_t> m_stamp;  // m_g/m_parent are valid for cells stamped with the current search
    std::vector<uint32_t> m_closed;
    uint32_t m_search = 0;
};

}  // namespace game
