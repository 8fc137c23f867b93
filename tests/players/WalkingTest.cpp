#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PlayersFixture.h"
#include "players/PlayerMoveUtils.h"
#include "world/GridCells.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;
using Path = std::vector<Vec2Int>;

namespace {

TEST(PlayerMoveUtilsTest, PathLengths) {
    const Path p{{0, 0}, {1, 0}, {2, 1}};
    struct Case {
        int start, count;
        float length;
    };
    const Case cases[] = {{0, -1, 1 + 1.4142356f}, {0, 2, 1}, {2, -1, 0}, {0, 1, 0}, {1, -1, 1.4142356f}, {0, 99, 2.4142356f}};
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(PlayerMoveUtils::EstimatePathLength(p, c.start, c.count), c.length) << c.start << "," << c.count;
    EXPECT_FLOAT_EQ(PlayerMoveUtils::EstimatePathLength({{3, 3}, {3, 3}}, 0, -1), 1) << "a repeated cell is a step";
}

// Cells and offsets a server chooses that lie beyond the map's range (or overflow on the way there) make the
// record malformed instead of wrapping around to some cell near the player.
TEST(PlayerMoveUtilsTest, ServerPathsBeyondTheMapsRangeAreRefused) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const struct {
        std::vector<std::pair<int, int>> path;
        Vec2Int anchor;
    } cases[] = {
        {{{0, 0}, {kMax, 0}}, {}},
        {{{0, 0}, {1, kMin}}, {}},
        {{{kMax, 0}}, {kMin, 0}},
        {{{0, kMin}}, {0, kMax}},
        {{{1 << 30, 0}, {1, 0}}, {}},
    };
    for (const auto& c : cases) EXPECT_THROW(PlayerMoveUtils::ConvertToClient(c.path, c.anchor), CellRangeError);
    EXPECT_EQ(PlayerMoveUtils::ConvertToClient({{kMax, kMin}, {-1, 1}}, Vec2Int{kMax - 5, kMin + 5}),
              (Path{{5, -5}, {4, -4}})) << "far cells near a far anchor are fine";
}

TEST(PlayerMoveUtilsTest, ServerPathsBecomeGridPaths) {
    EXPECT_EQ(PlayerMoveUtils::ConvertToClient({{105, 3}, {1, 0}, {2, 1}}, Vec2Int{100, 0}),
              (Path{{5, 3}, {6, 3}, {7, 4}}));
    EXPECT_TRUE(PlayerMoveUtils::ConvertToClient({}, Vec2Int{}).empty());
    const Path p{{0, 0}, {1, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(PlayerMoveUtils::FindIndex(p, 4, {1, 0}), 1);
    EXPECT_EQ(PlayerMoveUtils::FindIndex(p, 1, {1, 0}), -1) << "only the first points are searched";
    EXPECT_EQ(PlayerMoveUtils::FindIndex(p, 99, {9, 9}), -1);
}

TEST(PlayerMoveUtilsTest, LoopsAreCut) {
    struct Case {
        Path in;
        Vec2 pos;
        Path out;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}}, {0, 0}, {{0, 0}, {1, 0}, {1, 1}}},
        {{{3, 3}, {4, 3}, {3, 3}}, {5, 3}, {{4, 3}, {3, 3}}},
        // the lead cell points toward the position; (1, 0) when the position is on the cell
        {{{3, 3}, {4, 3}, {3, 3}}, {3, 3.05f}, {{4, 3}, {3, 3}}},
        {{{3, 3}, {3, 4}, {3, 3}}, {3, 1}, {{3, 2}, {3, 3}}},
        // the longest loop wins; on equal spans the first
        {{{0, 0}, {1, 0}, {0, 0}, {5, 5}, {6, 5}, {5, 5}}, {0, 0}, {{0, 0}, {5, 5}, {6, 5}, {5, 5}}},
        {{{0, 0}, {1, 0}, {2, 0}}, {0, 0}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (auto& c : cases) {
        Path p = c.in;
        PlayerMoveUtils::RemoveDoubleBacks(p, c.pos.x, c.pos.y);
        EXPECT_EQ(p, c.out);
    }
}

class WalkingTest : public testsupport::PlayersScene {
protected:
    void SetUp() override {
        PlayersScene::SetUp();
        PlainChunk(-8, -8, 16, 16);
        Step();
        self = Make(1);
        other = Make(2);
    }
    static std::shared_ptr<PlayerMoveUpdate> Move(std::vector<std::pair<int, int>> path, float total, float left) {
        auto m = std::make_shared<PlayerMoveUpdate>();
        m->pathToDest = std::move(path);
        m->moveTotalTime = total;
        m->moveTimeLeft = left;
        return m;
    }
    PlayerController* self = nullptr;
    PlayerController* other = nullptr;
};

TEST_F(WalkingTest, SpeedArrivesWithTheServer) {
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    other->UpdateMoveSpeed(1);
    EXPECT_FLOAT_EQ(other->speed(), 4 / 1.08f) << "length 4, one turn";
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FLOAT_EQ(other->speed(), 3) << "two cells at the base speed of three cells a second";
    EXPECT_TRUE(other->isLocalMoving());
    // A walk ends exactly on its last cell, with the index past the end.
    Step(60);
    EXPECT_EQ(other->position(), (Vec2{2, 0}));
    EXPECT_EQ(other->currPathI(), 3);
    EXPECT_FALSE(other->isLocalMoving());
    EXPECT_EQ(other->speed(), 0);
}

TEST_F(WalkingTest, ARoadSpeedsUpOnlyAWholeRoadPath) {
    // Road on cells (0..2, 0).
    for (int x = 0; x < 3; ++x) {
        auto t = std::make_shared<MapTileUpdate>();
        t->wdPosX = x;
        t->floorId = kRoad;
        t->content = "0";
        map->Commit(t);
    }
    FrameCounter::Tick();
    Step();
    ASSERT_NE(map->GetFloor(1, 0), nullptr);
    const float road = map->GetFloor(1, 0)->rawData().speedFactor;
    ASSERT_NE(road, 1.0f);
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FLOAT_EQ(other->GetPathSpeedFactor(), road);
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_FLOAT_EQ(other->GetPathSpeedFactor(), 1) << "one cell off the road";
}

TEST_F(WalkingTest, DirectionBlendsAndSnaps) {
    struct Case {
        float speed;
        bool instant;
    };
    for (auto c : {Case{2, false}, Case{13, true}}) {
        other->SetStillPosition(0, 0);
        other->SetPathToDest({{0, 0}, {5, 0}, {5, 5}, {5, 9}});
        other->SetSpeed(c.speed);
        Step(1);
        // Point the walk the other way round: up the y axis.
        other->SetStillPosition(5, 0);
        other->SetPathToDest({{5, 0}, {5, 5}, {5, 9}});
        other->SetSpeed(c.speed);
        Step(1);
        if (c.instant) {
            EXPECT_NEAR(other->moveDir().x, 0, 1e-4) << "above a speed of 12 the walk turns at once";
        } else {
            // (1, 0) + (0, 1) * 0.35, normalised.
            EXPECT_NEAR(other->moveDir().x, 1 / std::sqrt(1 + 0.35f * 0.35f), 1e-3);
        }
    }
}

TEST_F(WalkingTest, TheCellOnThePath) {
    other->SetStillPosition(1.4f, 0.6f);
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(other->GetGridPos(false), (Vec2Int{1, 1}));
    EXPECT_EQ(other->GetGridPos(true), (Vec2Int{1, 0}));
    other->SetStillPosition(0.5f, 0.5f);  // halves round to even: (0, 0)
    EXPECT_EQ(other->GetGridPos(false), (Vec2Int{0, 0}));
    other->SetStillPosition(1.5f, 1.0f);  // (2, 1) is off the path; (1,0) and (2,0) are as near: the later one
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(other->GetGridPos(true), (Vec2Int{2, 0}));
    other->SetStillPosition(1.5f, 1.0f);
    EXPECT_EQ(other->GetGridPos(true), (Vec2Int{2, 1})) << "not walking: the nearest cell";
}

TEST_F(WalkingTest, CuttingAtTheServersDestination) {
    other->SetPathToDest({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    other->TryTruncatePathToServerDest(1, 0);
    EXPECT_EQ(other->path2Dest(), (Path{{0, 0}, {1, 0}}));
    EXPECT_EQ(other->currPathI(), 0);
    other->TryTruncatePathToServerDest(7, 7);
    EXPECT_EQ(other->path2Dest(), (Path{{0, 0}, {1, 0}})) << "a destination off the path changes nothing";
}

TEST_F(WalkingTest, AMoveOfAnotherPlayer) {
    // Far from where the server's progress puts it: the avatar jumps there.
    other->SetStillPosition(-6, 0);
    Apply(other, Move({{0, 0}, {1, 0}, {2, 0}}, 1, 1));
    EXPECT_NEAR(other->position().x, 0, 0.2f);
    EXPECT_TRUE(other->isLocalMoving());
    EXPECT_EQ(other->path2Dest(), (Path{{0, 0}, {1, 0}, {2, 0}}));
    // A later record whose path starts ahead of the avatar: the cells still to walk are put in front of it.
    Step(15);
    ASSERT_EQ(other->currPathI(), 0);
    Apply(other, Move({{1, 0}, {1, 0}, {2, 0}, {3, 0}}, 1, 0.8f));
    EXPECT_EQ(other->path2Dest(), (Path{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(other->currPathI(), 0);
    // One whose path holds the cell walked from: it is taken from that cell on.
    const Vec2Int from = other->path2Dest()[other->currPathI()];
    Apply(other, Move({{0, 0}, {1, 0}, {2, 0}, {2, 1}}, 1, 0.5f));
    EXPECT_EQ(other->path2Dest(), (Path{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
    const int fromIndex = PlayerMoveUtils::FindIndex(other->path2Dest(), 4, from);
    EXPECT_GE(other->currPathI(), fromIndex) << "the frame's march may have passed one more point";
    EXPECT_LE(other->currPathI(), fromIndex + 1);
    Step(120);
    EXPECT_EQ(other->position(), (Vec2{2, 1}));
    Apply(other, Move({{2, 1}, {1, 0}, {2, 0}}, 1, 1));
    Step(120);
    EXPECT_EQ(other->position(), (Vec2{4, 1}));
}

TEST_F(WalkingTest, DegenerateMovesGiveNoNaNAndNoJump) {
    other->SetStillPosition(1, 1);
    // One point, zero total time.
    Apply(other, Move({{2, 1}}, 0, 0));
    for (int i = 0; i < 60; ++i) {
        Step();
        ASSERT_TRUE(std::isfinite(other->position().x) && std::isfinite(other->position().y));
        ASSERT_LT(std::fabs(other->position().x - 1.5f), 0.6f) << "walks, never leaves the segment";
    }
    EXPECT_EQ(other->position(), (Vec2{2, 1}));
    // Zero total time on a longer path.
    Apply(other, Move({{2, 1}, {1, 0}, {2, 0}}, 0, 0));
    Step(120);
    EXPECT_TRUE(std::isfinite(other->speed()));
    EXPECT_EQ(other->position(), (Vec2{4, 1}));
    // An empty path changes nothing.
    Apply(other, Move({}, 1, 1));
    EXPECT_EQ(other->position(), (Vec2{4, 1}));
}

TEST_F(WalkingTest, TheSelfPlayerKeepsItsOwnWalk) {
    self->SetPathToDest({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    Apply(self, Move({{0, 0}, {0, 1}}, 1, 1));
    EXPECT_EQ(self->path2Dest().back(), (Vec2Int{3, 0})) << "an untruncated move of its own path changes nothing";
    auto cut = Move({{0, 0}, {1, 0}, {1, 0}}, 1, 1);
    cut->truncated = true;
    Apply(self, cut);
    EXPECT_EQ(self->path2Dest(), (Path{{0, 0}, {1, 0}, {1, 0}}));
    // A cut that does not contain the point walked from puts the player on its last cell.
    auto far = Move({{5, 5}, {1, 0}}, 1, 1);
    far->truncated = true;
    Apply(self, far);
    EXPECT_EQ(self->position(), (Vec2{6, 5}));
    EXPECT_TRUE(self->path2Dest().empty());
}

}  // namespace

// A status whose destination or action target lies beyond the map's range from the anchor is refused whole,
// before it changes anything: the player keeps its heat, its destination and its action target.
TEST_F(WalkingTest, AStatusWithACellBeyondTheMapsRangeChangesNothing) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const Vec2Int a = map->anchor();
    auto before = Status(2, a.x + 1, a.y + 2);
    before->heat = 0.25f;
    other->Execute(*before);
    ASSERT_EQ(other->servDest(), (Vec2Int{1, 2}));
    const struct {
        int destX, destY, actionX, actionY;
    } cases[] = {{kMax, 0, 0, 0}, {0, kMin, 0, 0}, {0, 0, kMin, 0}, {0, 0, 0, kMax}};
    for (const auto& c : cases) {
        auto s = Status(2, c.destX, c.destY);
        s->actionTargetX = c.actionX;
        s->actionTargetY = c.actionY;
        s->heat = 0.75f;
        EXPECT_THROW(other->Execute(*s), CellRangeError);
        EXPECT_FLOAT_EQ(other->heat(), 0.25f);
        EXPECT_EQ(other->servDest(), (Vec2Int{1, 2}));
        EXPECT_EQ(other->actTarGrid(), (Vec2Int{1, 2}));
    }
}
