/*
 * Runs the path finder on small maps drawn as text. Draw turns a map into a finder with a start
 * and a target, and the parameterised test compares the answer by its cost and by the validity of
 * its steps, not cell by cell, since several shortest paths may exist. An unreachable target is
 * answered with a single cell. The tests after the maps cover starts and targets with special
 * answers, and a finder used twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/GridPathFinder.h"

using engine::Vec2Int;
using game::GridPathFinder;

namespace {

// A map drawn as text, top row first: '.' walkable, '#' blocked, 'S' start, 'T' target (both walkable),
// 'X' a blocked target.
struct Drawn {
    GridPathFinder finder{1, 1};
    Vec2Int start, target;
};

Drawn Draw(const std::vector<std::string>& rows) {
    // The width comes from the first row, so a map needs at least one row and no row may be
    // shorter than the first.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    Drawn d{GridPathFinder(w, h), {}, {}};
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            // Text runs downwards while y runs upwards: in a map of four rows, row 0 is y 3 and
            // row 3 is y 0.
            const int y = h - 1 - r;
            const char c = rows[r][x];
            d.finder.SetWalkable(x, y, c != '#' && c != 'X');
            if (c == 'S') d.start = {x, y};
            if (c == 'T' || c == 'X') d.target = {x, y};
        }
    return d;
}

int Cost(const std::vector<Vec2Int>& path) {
    int c = 0;
    // Starting at 1 makes an empty path or a single cell cost 0. A straight step costs 10 and a
    // diagonal one 14, so three diagonal steps give 42.
    for (size_t i = 1; i < path.size(); ++i) c += GridPathFinder::Distance(path[i - 1], path[i]);
    return c;
}

// Every step moves to one of the eight neighbours, onto a walkable cell, without cutting a blocked corner.
void ExpectValidSteps(const GridPathFinder& f, const std::vector<Vec2Int>& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec2Int a = path[i - 1], b = path[i];
        const int dx = b.x - a.x, dy = b.y - a.y;
        // A failed ASSERT leaves this helper but not the test that called it, so the cost is still
        // compared afterwards.
        ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << "step " << i;
        EXPECT_TRUE(f.IsWalkable(b.x, b.y)) << "step " << i << " onto a blocked cell";
        // A diagonal step needs both cells beside it free: (0,1) to (1,2) passes between (1,1) and
        // (0,2).
        if (dx && dy) {
            EXPECT_TRUE(f.IsWalkable(a.x + dx, a.y) && f.IsWalkable(a.x, a.y + dy))
                << "step " << i << " cuts a blocked corner";
        }
    }
}

struct PathCase {
    const char* name;
    std::vector<std::string> rows;
    int cost;  // of the expected path; -1: unreachable
    Vec2Int nearest;  // the single cell answered when unreachable
};

class GridPathFinderCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(GridPathFinderCases, FindsShortestValidPathOrNearestExploredCell) {
    const PathCase& pc = GetParam();
    Drawn d = Draw(pc.rows);
    auto path = d.finder.FindPath(d.start, d.target);
    if (pc.cost < 0) {
        ASSERT_EQ(path.size(), 1u);
        // In the walled-in map the target is (4,1). Both (2,1) and (4,3) lie two straight steps
        // from it, and the expected answer is (2,1), the one nearer to the start.
        EXPECT_EQ(path[0], pc.nearest);
        return;
    }
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front(), d.start);
    EXPECT_EQ(path.back(), d.target);
    ExpectValidSteps(d.finder, path);
    EXPECT_EQ(Cost(path), pc.cost);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, GridPathFinderCases,
    ::testing::Values(
        PathCase{"Straight", {"S....T"}, 50, {}},
        PathCase{"Diagonal", {"...T", "....", "....", "S..."}, 42, {}},
        PathCase{"AroundAWall",
                 {".....",
                  "..#..",
                  "S.#.T",
                  "..#..",
                  "....."},
                 // over the wall's end without cutting its corners: 14 + 10 + 10 + 10 + 14 + 10
                 68, {}},
        // A diagonal squeeze between two blocked cells that meet at a corner is not taken.
        PathCase{"NoCornerCutting",
                 {"..T",
                  ".#.",
                  "S#."},
                 // (0,1) -> (1,2) would cut the corner of (1,1): up to (0,2), then right
                 40, {}},
        PathCase{"CornerOnlyGap",
                 {"#T",
                  "S#"},
                 -1, {0, 0}},
        PathCase{"WalledInTargetGivesNearestExplored",
                 {"......",
                  "...###",
                  "S..#T#",
                  "...###"},
                 -1, {2, 1}},
        PathCase{"BlockedTarget", {"S..X"}, -1, {2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridPathFinder, SameStartAndTargetGivesEmptyList) {
    // Already being there gives no cells at all, which tells it apart from an unreachable target
    // with its one cell.
    GridPathFinder f(4, 4);
    EXPECT_TRUE(f.FindPath({1, 1}, {1, 1}).empty());
}

TEST(GridPathFinder, StartOnABlockedCellMayStillLeave) {
    GridPathFinder f(3, 1);
    f.SetWalkable(0, 0, false);
    auto path = f.FindPath({0, 0}, {2, 0});
    EXPECT_EQ(path, (std::vector<Vec2Int>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(GridPathFinder, BoxedInStartAnswersItself) {
    auto d = Draw({"###", "#S#", "###", "..T"});
    auto path = d.finder.FindPath(d.start, d.target);
    EXPECT_EQ(path, (std::vector<Vec2Int>{d.start}));
}

TEST(GridPathFinder, RepeatedSearchesAreIndependent) {
    GridPathFinder f(8, 8);
    auto first = f.FindPath({0, 0}, {7, 7});
    // The wall at x 4 leaves a gap at y 7 alone, so the second path must climb to the top and come
    // down again. Costs or parents left over from the first search could lead it astray.
    for (int y = 0; y < 7; ++y) f.SetWalkable(4, y, false);
    auto second = f.FindPath({0, 0}, {7, 0});
    EXPECT_EQ(first.size(), 8u);
    ASSERT_GE(second.size(), 2u);
    ExpectValidSteps(f, second);
    EXPECT_EQ(second.back(), (Vec2Int{7, 0}));
}

}  // namespace
