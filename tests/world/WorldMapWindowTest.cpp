// The window, the anchor and the coordinates of the world map, and the map records that need no objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "world/MapRecords.h"
#include "engine/Log.h"
#include "support/GameFixture.h"
#include "world/MapCellToken.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2Int;

namespace {

// Joins n copies of the token with single blanks and none at the end, because the map counts an
// extra blank as a further token. With n = 3 and "5:0:0" it gives "5:0:0 5:0:0 5:0:0"; with n = 0
// the text is empty.
std::string Cells(int n, const std::string& token) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + token;
    return s;
}

// Position is in server cells, size in cells. Nothing checks the text against w * h, so a test can
// also build a chunk that the map must refuse.
std::shared_ptr<MapChunkUpdate> Chunk(int x, int y, int w, int h, std::string text) {
    auto c = std::make_shared<MapChunkUpdate>();
    c->wdPosX = x;
    c->wdPosY = y;
    c->chunkWidth = w;
    c->chunkHeight = h;
    c->chunkData = std::move(text);
    return c;
}

class WorldMapWindowTest : public testsupport::GameTest {
protected:
    // The closing Step matters: it lets the map start and make its lists, which chunks are then
    // written to. The dimension can no longer be changed after it.
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        Step();
    }
    // Errors are not caught here, so a MapFormatError from the chunk reaches the test.
    void Apply(const std::shared_ptr<MapChunkUpdate>& c) { map->Commit(c); }
    WorldMap* map = nullptr;
};

// One chunk position in server cells and the anchor it must produce.
struct AnchorCase {
    const char* name;
    int x, y;
    Vec2Int anchor;
};

// A coordinate of size 16383 still leaves the anchor at (0, 0). Once one axis goes beyond, both
// coordinates are taken, even a small one: (20000, 5) becomes the anchor as it is, not (20000, 0).
TEST_F(WorldMapWindowTest, FirstChunkAfterAResetFixesTheAnchor) {
    const AnchorCase cases[] = {
        {"near zero", -16, -16, {0, 0}},
        {"on the limit", 16383, -16383, {0, 0}},
        {"x beyond", 20000, 5, {20000, 5}},
        {"y beyond", 3, -16384, {3, -16384}},
        {"far both", -900000, 700000, {-900000, 700000}},
    };
    for (const auto& c : cases) {
        // Without the reset the anchor of the previous case would stay in force.
        map->Reset();
        // Four different biomes, so that swapped rows and columns would show.
        Apply(Chunk(c.x, c.y, 2, 2, "4:0:0 5:0:0 6:0:0 7:0:0"));
        EXPECT_EQ(map->anchor(), c.anchor) << c.name;
        // Server cell minus anchor is the client cell: token k describes (x + k mod w, y + k div w).
        const Vec2Int g = map->ToGrid(c.x, c.y);
        // For "x beyond" this is (20000 - 20000, 5 - 5) = (0, 0); for "near zero" the cell stays
        // (-16, -16).
        EXPECT_EQ(g, (Vec2Int{c.x - c.anchor.x, c.y - c.anchor.y})) << c.name;
        EXPECT_EQ(map->GetBiome(g.x, g.y), 4) << c.name;
        EXPECT_EQ(map->GetBiome(g.x + 1, g.y), 5) << c.name;
        EXPECT_EQ(map->GetBiome(g.x, g.y + 1), 6) << c.name;
        EXPECT_EQ(map->GetBiome(g.x + 1, g.y + 1), 7) << c.name;
        EXPECT_EQ(map->ToAbsolute(g), (Vec2Int{c.x, c.y})) << c.name;
        EXPECT_TRUE(map->gotAnyUpdate());
        // A tile change names its cell absolutely too: it lands on the grid cell of the same server cell.
        MapTileUpdate tile;
        tile.wdPosX = c.x + 1;
        tile.wdPosY = c.y + 1;
        tile.content = "0";
        tile.responsibleId = 9;
        tile.actionType = TileChangeLog::ADD;
        map->Execute(tile);
        const TileChangeLog* log = map->GetTileChange(g.x + 1, g.y + 1);
        ASSERT_NE(log, nullptr) << c.name;
        EXPECT_EQ((Vec2Int{log->x, log->y}), (Vec2Int{g.x + 1, g.y + 1})) << c.name;
        // The change must touch its own cell only, not the chunk's first cell diagonally beside
        // it.
        EXPECT_EQ(map->GetTileChange(g.x, g.y), nullptr) << c.name;
    }
}

TEST_F(WorldMapWindowTest, LaterChunksKeepTheAnchorUntilReset) {
    Apply(Chunk(20000, 5, 1, 1, "1:0:0"));
    Apply(Chunk(20040, 10, 1, 1, "2:0:0"));
    EXPECT_EQ(map->anchor(), (Vec2Int{20000, 5}));
    // The second chunk is measured from the first one's anchor: 20040 - 20000 = 40 and 10 - 5 = 5.
    EXPECT_EQ(map->GetBiome(40, 5), 2);
    map->Reset();
    EXPECT_FALSE(map->gotAnyUpdate());
    EXPECT_EQ(map->anchor(), (Vec2Int{20000, 5})) << "reset keeps the anchor until the next chunk";
    EXPECT_EQ(map->center(), (Vec2Int{40, 5})) << "reset keeps the centre";
    // With the old anchor this chunk would land on grid cell (-20000, -5); as the first after a
    // reset it sets the anchor anew.
    Apply(Chunk(0, 0, 1, 1, "1:0:0"));
    EXPECT_EQ(map->anchor(), (Vec2Int{0, 0}));
}

TEST_F(WorldMapWindowTest, AResetEmptiesWhateverWasWrittenSinceTheLastOne) {
    // A reset skips the lists nothing wrote to since the last one: each kind of write must still be emptied.
    auto tileChange = [&](int x, int y) {
        MapTileUpdate tile;
        tile.wdPosX = x;
        tile.wdPosY = y;
        tile.content = "0";
        tile.responsibleId = 9;
        tile.actionType = TileChangeLog::ADD;
        map->Execute(tile);
    };
    // The centre becomes -2 + 4 / 2 = 0 on both axes and the chunk fills cells -2 to 1.
    Apply(Chunk(-2, -2, 4, 4, Cells(16, "5:0:0")));
    tileChange(1, 1);
    ASSERT_EQ(map->GetBiome(0, 0), 5);
    ASSERT_NE(map->GetTileChange(1, 1), nullptr);
    map->Reset();
    // The second reset has no writes before it, so it takes the skipping path and must leave the
    // lists empty.
    map->Reset();
    EXPECT_EQ(map->GetBiome(0, 0), -1);
    EXPECT_EQ(map->GetTileChange(1, 1), nullptr);
    // Only a tile change after the reset (no chunk): its log goes with the next reset, the biomes stay empty.
    tileChange(0, 1);
    ASSERT_NE(map->GetTileChange(0, 1), nullptr);
    map->Reset();
    EXPECT_EQ(map->GetTileChange(0, 1), nullptr);
    EXPECT_EQ(map->GetBiome(0, 0), -1);
    // A chunk after a reset that skipped its lists fills them as after the first.
    Apply(Chunk(-2, -2, 4, 4, Cells(16, "7:0:0")));
    EXPECT_EQ(map->GetBiome(-2, -2), 7);
    EXPECT_EQ(map->GetBiome(1, 1), 7);
    EXPECT_EQ(map->GetTileChange(0, 1), nullptr);
    // A chunk that moves the centre moves what was written with it: the reset finds it at its new cells.
    tileChange(1, 1);
    // The centre moves to (10 + 2 / 2, -5 + 2 / 2) = (11, -4). The window then spans x -21 to 42
    // and y -36 to 27, so the cells written earlier are still inside, but at other window indices.
    Apply(Chunk(10, -5, 2, 2, Cells(4, "8:0:0")));
    ASSERT_EQ(map->GetBiome(-2, -2), 7);
    map->Reset();
    // Goes through every window index, not just the written cells, so that a value left at an old
    // index is found too. The reset keeps the centre, so the conversion still fits.
    for (int my = 0; my < map->dimension(); ++my)
        for (int mx = 0; mx < map->dimension(); ++mx) {
            const int x = map->ToWorldX(mx), y = map->ToWorldY(my);
            ASSERT_EQ(map->GetBiome(x, y), -1) << x << "," << y;
            ASSERT_EQ(map->GetTileChange(x, y), nullptr) << x << "," << y;
        }
}

TEST_F(WorldMapWindowTest, EveryChunkMovesTheCentreAndCellsKeepTheirGridCell) {
    // The centre is the chunk's corner plus half its size: -16 + 32 / 2 = 0. A window of 64 then
    // reaches from -32 to 31, the upper end being one short of the half.
    Apply(Chunk(-16, -16, 32, 32, Cells(32 * 32, "3:0:0")));
    EXPECT_EQ(map->center(), (Vec2Int{0, 0}));
    EXPECT_TRUE(map->Contains(-32, -32));
    EXPECT_TRUE(map->Contains(31, 31));
    EXPECT_FALSE(map->Contains(32, 0));
    EXPECT_EQ(map->GetBiome(-16, -16), 3);
    // The centre moves to x = 16 + 16 = 32, so the window holds x 0 to 63. The chunk itself fills
    // only x 16 to 47, which leaves 63 unknown.
    Apply(Chunk(16, -16, 32, 32, Cells(32 * 32, "8:0:0")));
    EXPECT_EQ(map->center(), (Vec2Int{32, 0}));
    EXPECT_EQ(map->GetBiome(0, 0), 3) << "cell of the first chunk still inside";
    EXPECT_EQ(map->GetBiome(15, 15), 3);
    EXPECT_EQ(map->GetBiome(16, -16), 8);
    EXPECT_FALSE(map->Contains(-1, 0)) << "cells with x below 0 left the window";
    EXPECT_EQ(map->GetBiome(-1, 0), -1);
    EXPECT_EQ(map->GetBiome(63, 0), -1) << "a cell that entered the window is unknown";
    // Window index and grid cell convert both ways.
    for (int g : {0, 17, 63})
        EXPECT_EQ(map->ToWorldX(map->ToLocalX(g)), g);
    // A window index is the grid cell minus the centre plus the half dimension: 32 - 32 + 32 for
    // x, 0 - 0 + 32 for y.
    EXPECT_EQ(map->ToLocalX(32), 32);
    EXPECT_EQ(map->ToLocalY(0), 32);
}

TEST_F(WorldMapWindowTest, TokenCountMustMatchTheCells) {
    // Only the text before the semicolon counts, here two tokens for two cells.
    Apply(Chunk(0, 0, 2, 1, "3:0:0 3:0:0;whatever follows 1:2:3"));
    EXPECT_EQ(map->GetBiome(0, 0), 3);
    EXPECT_EQ(map->GetBiome(1, 0), 3);

    // A doubled or trailing blank makes an empty third token. The sizes -1 and -1 multiply to 1,
    // which would match the single token, so the sign has to be refused as well. 65536 * 65536 is
    // 2^32, more than a 32-bit int holds.
    const std::pair<const char*, std::shared_ptr<MapChunkUpdate>> bad[] = {
        {"two blanks", Chunk(10, 10, 2, 1, "4:0:0  4:0:0")},
        {"trailing blank", Chunk(10, 10, 2, 1, "4:0:0 4:0:0 ")},
        {"too few", Chunk(10, 10, 2, 2, "4:0:0 4:0:0 4:0:0")},
        {"zero width", Chunk(10, 10, 0, 2, "")},
        {"negative sizes", Chunk(10, 10, -1, -1, "4:0:0")},
        {"huge sizes", Chunk(10, 10, 65536, 65536, "4:0:0")},
    };
    for (const auto& [name, chunk] : bad) {
        // A plain try block rather than EXPECT_THROW, since the message is compared too.
        try {
            map->Commit(chunk);
            ADD_FAILURE() << name << ": no error";
        } catch (const MapFormatError& e) {
            EXPECT_STREQ(e.what(), "Tokens in map chunk data does not match number of cells.") << name;
        }
        // (1, 0) is the centre of the good chunk above: the count is checked before the window
        // moves.
        EXPECT_EQ(map->center(), (Vec2Int{1, 0})) << name << ": nothing changed";
        // (10, 10) lies inside the window, so -1 here means unwritten, not out of range.
        EXPECT_EQ(map->GetBiome(10, 10), -1) << name;
    }
}

TEST_F(WorldMapWindowTest, ABadTokenStopsTheChunkButKeepsWhatCameBefore) {
    // The token count is right, so the centre moves first, to 3 / 2 = 1. Cells are then written in
    // order until the four-part token throws, and nothing is rolled back.
    EXPECT_THROW(map->Commit(Chunk(0, 0, 3, 1, "3:0:0 3:0:0:1 3:0:0")), MapFormatError);
    EXPECT_EQ(map->center(), (Vec2Int{1, 0}));
    EXPECT_EQ(map->GetBiome(0, 0), 3);
    EXPECT_EQ(map->GetBiome(2, 0), -1);
}

TEST_F(WorldMapWindowTest, TokensOutsideTheWindowAreSkippedUnparsed) {
    // A chunk wider than the window: the centre moves to its middle, the cells beyond are skipped (their
    // tokens are not even read).
    std::string text = "x:y:z";
    // Starts at 1 because the unreadable token is number 0; all 80 must be there for the count to
    // match.
    for (int i = 1; i < 80; ++i) text += " 5:0:0";
    Apply(Chunk(0, 0, 80, 1, text));
    EXPECT_EQ(map->center(), (Vec2Int{40, 0}));
    // With centre 40 the window holds x 8 to 71, so these are its first and last columns.
    EXPECT_EQ(map->GetBiome(8, 0), 5);
    EXPECT_EQ(map->GetBiome(71, 0), 5);
    EXPECT_FALSE(map->Contains(72, 0));
}

TEST_F(WorldMapWindowTest, ChangeLogFromLongTokens) {
    // The fourth part is the player and the fifth the action. A player of -1 means no log entry,
    // while -14 is stored as 14, without its sign.
    Apply(Chunk(0, 0, 3, 1, "5:0:0:-1:2:33:0 5:0:0:12:2:0:0 6:0:0:-14:3:0:0"));
    EXPECT_EQ(map->GetBiome(0, 0), 5);
    EXPECT_EQ(map->GetTileChange(0, 0), nullptr) << "player -1 leaves the log as it was";
    const TileChangeLog* log = map->GetTileChange(1, 0);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->playerId, 12);
    EXPECT_EQ(log->actionType, TileChangeLog::ADD);
    EXPECT_EQ(log->x, 1);
    EXPECT_EQ(log->y, 0);
    ASSERT_NE(map->GetTileChange(2, 0), nullptr);
    EXPECT_EQ(map->GetTileChange(2, 0)->playerId, 14);
    // A later short token keeps the log; the log moves with its cell when the window moves.
    Apply(Chunk(1, 0, 1, 1, "5:0:0"));
    ASSERT_NE(map->GetTileChange(1, 0), nullptr);
    EXPECT_EQ(map->GetTileChange(1, 0)->playerId, 12);
    // Asking for a cell outside the window gives null.
    EXPECT_EQ(map->GetTileChange(100, 0), nullptr);
}

TEST_F(WorldMapWindowTest, OriginAndTileChangesOutsideTheWindow) {
    auto origin = std::make_shared<MapOriginUpdate>();
    origin->origin = {300, -200};
    map->Commit(origin);
    EXPECT_EQ(map->origin(), (std::pair<int, int>{300, -200}));
    map->Reset();
    EXPECT_EQ(map->origin(), (std::pair<int, int>{300, -200})) << "reset keeps the origin";

    // Puts the anchor and the centre at 0, so that x = 500 is far beyond the last column, 31.
    Apply(Chunk(0, 0, 1, 1, "1:0:0"));
    auto tile = std::make_shared<MapTileUpdate>();
    tile->wdPosX = 500;
    tile->wdPosY = 0;
    tile->content = "not even read";
    tile->responsibleId = 4;
    tile->actionType = 2;
    map->Execute(*tile);
    EXPECT_EQ(map->GetTileChange(500, 0), nullptr);
}

TEST_F(WorldMapWindowTest, DimensionIsSetBeforeTheListsExist) {
    auto* other = engine::GameObject::Create("Other")->AddComponent<WorldMap>();
    // Has to come before Step, which starts the map and makes lists of 16 * 16 = 256 cells.
    other->InitDimension(16);
    Step();
    EXPECT_EQ(other->dimension(), 16);
    EXPECT_EQ(other->biomes().list().size(), 256u);
    // Must exist before the late call, whose only outward sign is the logged error: it does not
    // throw and the dimension stays 16.
    engine::LogCapture log;
    other->InitDimension(32);
    EXPECT_EQ(other->dimension(), 16);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Dimension must be set before Start() is called."));
    EXPECT_EQ(map->dimension(), WorldMap::defaultDim);
    EXPECT_EQ(map->halfDim(), 32);
}

TEST_F(WorldMapWindowTest, IterateGridsAroundVisitsRowsFromTheLowest) {
    Apply(Chunk(0, 0, 1, 1, "1:0:0"));
    std::vector<Vec2Int> seen;
    // Radius 1 about (-31, 0) gives columns -32 to -30 and rows -1 to 1, nine cells that start at
    // the window's left edge.
    map->IterateGridsAround(-31, 0, 1, [&](int x, int y, ObjectController*) { seen.push_back({x, y}); });
    // x -33 lies outside the window (centre 0: x from -32 to 31).
    const std::vector<Vec2Int> expect{{-32, -1}, {-31, -1}, {-30, -1}, {-32, 0}, {-31, 0},
                                      {-30, 0},  {-32, 1},  {-31, 1},  {-30, 1}};
    // Comparing the vectors checks the order too: rows upwards, and x upwards within each row.
    EXPECT_EQ(seen, expect);
}

}  // namespace
