#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/GameFixture.h"
#include "world/MapCellToken.h"
#include "world/TTileDataList.h"
#include "world/TileChangeLog.h"

using namespace game;

namespace {

struct TokenCase {
    const char* text;
    bool ok;
    MapCellToken expect;
};

class CellTokenCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(CellTokenCases, Parses) {
    const auto& tc = GetParam();
    if (!tc.ok) {
        EXPECT_THROW(MapCellToken::Parse(tc.text), MapFormatError) << tc.text;
        return;
    }
    MapCellToken t = MapCellToken::Parse(tc.text);
    EXPECT_EQ(t.biome, tc.expect.biome);
    EXPECT_EQ(t.floorId, tc.expect.floorId);
    EXPECT_EQ(t.objectId, tc.expect.objectId);
    EXPECT_EQ(t.playerId, tc.expect.playerId);
    EXPECT_EQ(t.actionType, tc.expect.actionType);
    EXPECT_EQ(t.targetId, tc.expect.targetId);
    EXPECT_EQ(t.newTargetId, tc.expect.newTargetId);
    EXPECT_EQ(t.items, tc.expect.items);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, CellTokenCases,
    ::testing::Values(TokenCase{"3:0:0", true, {3, 0, 0, 0, 0, 0, 0, {}}},
                      TokenCase{"5:0:0:-1:2:33:0", true, {5, 0, 0, -1, 2, 33, 0, {}}},
                      TokenCase{"1:900:292:17:2:0:31,31,33:34:34", true, {1, 900, 292, 17, 2, 0, 31, {"31", "33:34:34"}}},
                      TokenCase{"-1:0:30", true, {-1, 0, 30, 0, 0, 0, 0, {}}},
                      TokenCase{"2:0:292,31,", false, {}},    // an empty item
                      TokenCase{"2:0:292,31:x", false, {}},  // a sub-item that is no number
                      TokenCase{"", false, {}},
                      TokenCase{"3:0", false, {}},
                      TokenCase{"3:0:0:5", false, {}},       // four pieces: neither form
                      TokenCase{"3:0:0:5:1:2", false, {}},   // six pieces: neither form
                      TokenCase{"3:x:0", false, {}},
                      TokenCase{"3: 0:0", false, {}},
                      TokenCase{"3:0:99999999999", false, {}},
                      TokenCase{"3:0:0:1:2:3:4:5", true, {3, 0, 0, 1, 2, 3, 4, {}}},  // past seven: not read
                      TokenCase{"3:0:0:1:2:3:4:x,31", true, {3, 0, 0, 1, 2, 3, 4, {"31"}}},
                      TokenCase{"4:0:5,31:32,7", true, {4, 0, 5, 0, 0, 0, 0, {"31:32", "7"}}},
                      TokenCase{"3:0:0,", false, {}},         // an empty item at the end
                      TokenCase{"3:0:0,31,,33", false, {}},   // an empty item between two
                      TokenCase{"3:0:0,31:", false, {}},      // an empty sub-item
                      TokenCase{",31", false, {}},            // no fields before the items
                      TokenCase{"3:0:0:", false, {}},         // four pieces, the last empty
                      // Numbers past nine digits, signs, leading zeros and lone signs, in fields and items.
                      TokenCase{"2147483647:-2147483648:0007", true, {2147483647, -2147483648, 7, 0, 0, 0, 0, {}}},
                      TokenCase{"3:0:2147483648", false, {}},  // one past the range
                      TokenCase{"3:0:-2147483649", false, {}},
                      TokenCase{"3:0:1234567890,1", true, {3, 0, 1234567890, 0, 0, 0, 0, {"1"}}},  // ten digits
                      TokenCase{"3:0:-", false, {}},
                      TokenCase{"3:-:0", false, {}},
                      TokenCase{"3:0:+5", false, {}},
                      TokenCase{"3:0:--5", false, {}},
                      TokenCase{"3:0:5-", false, {}},
                      TokenCase{"-0:0:0", true, {0, 0, 0, 0, 0, 0, 0, {}}},
                      TokenCase{"3:0:0:-1:0:0:-999999999,1000000000:-7", true,
                                {3, 0, 0, -1, 0, 0, -999999999, {"1000000000:-7"}}},
                      TokenCase{"3:0:0,2147483648", false, {}},  // an item past the range
                      TokenCase{"3:0:0,5:-", false, {}},         // a sub-item of a lone sign
                      TokenCase{"3:0:0,1/2", false, {}}),

    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(MapTileContent, ObjectAndItems) {
    auto c = MapTileContent::Parse("292,31,33:34");
    EXPECT_EQ(c.objectId, 292);
    EXPECT_EQ(c.items, (std::vector<std::string>{"31", "33:34"}));
    EXPECT_EQ(MapTileContent::Parse("0").objectId, 0);
    EXPECT_THROW(MapTileContent::Parse("a,1"), MapFormatError);
    EXPECT_THROW(MapTileContent::Parse(""), MapFormatError);
    EXPECT_TRUE(MapTileContent::Parse("292").items.empty());
    EXPECT_THROW(MapTileContent::Parse("292,"), MapFormatError);
    EXPECT_THROW(MapTileContent::Parse(",31"), MapFormatError);
    EXPECT_THROW(MapTileContent::Parse("292,31:x"), MapFormatError);
}

TEST(TTileDataList, CopyFromShiftsContentAndKeepsUncoveredSlots) {
    TTileDataList<int> src(4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.at(x, y) = 10 * x + y;
    TTileDataList<int> dst(4, -1);
    dst.CopyFrom(src, -2, 1);  // slot (x, y) takes source (x + 2, y - 1)
    EXPECT_EQ(dst.at(0, 1), src.at(2, 0));
    EXPECT_EQ(dst.at(1, 3), src.at(3, 2));
    EXPECT_EQ(dst.at(0, 0), -1) << "source row -1 is outside";
    EXPECT_EQ(dst.at(2, 1), -1) << "source column 4 is outside";
    EXPECT_EQ(dst.list().size(), 16u);
}

// A shift in place gives what a copy into a new list of vacated slots gives, for shifts in every direction,
// beyond the window and none; the values are moved (texts, so that a value read after it was moved shows).
TEST(TTileDataList, ShiftInPlaceIsACopyIntoANewList) {
    const int shifts[][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, -3}, {-2, 3}, {3, 3}, {-3, -1},
                             {4, 0}, {0, -4}, {5, 5}, {-9, 2}, {1, -9}};
    for (const auto& s : shifts) {
        SCOPED_TRACE(std::to_string(s[0]) + "," + std::to_string(s[1]));
        TTileDataList<std::string> list(4, "");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) list.at(x, y) = "cell " + std::to_string(x) + "," + std::to_string(y);
        TTileDataList<std::string> copy(4, "vacated");
        copy.CopyFrom(list, s[0], s[1]);
        list.Shift(s[0], s[1], "vacated");
        EXPECT_EQ(list.list(), copy.list());
        EXPECT_FALSE(list.filled());
    }
}

// A list keeps the bounds of what was written since its fill, through shifts that vacate to the fill's value:
// outside them every slot holds that value, and a refill of only those bounds gives a list as filled. Each case
// leaves a written cell where a refill of bounds not kept (or not moved with a shift) would miss it.
struct WrittenCase {
    const char* name;
    std::vector<std::pair<int, int>> writes;
    bool whole;  // the whole list handed out for writing as well
    int shiftX, shiftY;
};

TEST(TTileDataList, ARefillOfTheWrittenCellsGivesAFilledList) {
    const WrittenCase cases[] = {
        {"nothing written", {}, false, 0, 0},
        {"nothing written, shifted", {}, false, 1, 1},
        {"a far corner", {{4, 4}}, false, 0, 0},
        {"two opposite corners", {{0, 4}, {4, 0}}, false, 0, 0},
        {"shifted past the bounds", {{1, 1}}, false, 2, 3},
        {"shifted back and up", {{3, 3}, {4, 2}}, false, -1, -2},
        {"shifted partly out", {{0, 0}, {4, 4}, {2, 1}}, false, 1, -1},
        {"shifted out of the window", {{1, 1}}, false, -2, 0},
        {"shifted beyond the window", {{2, 2}}, false, 9, -9},
        {"the whole list, shifted", {{0, 0}}, true, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts, so that a value moved from and left shows; the reference is shifted over the whole window.
        TTileDataList<std::string> list(5, "empty"), whole(5, "empty");
        for (auto* l : {&list, &whole}) {
            if (c.whole) l->list()[7] = "handed out";
            for (const auto& [x, y] : c.writes) l->at(x, y) = "cell " + std::to_string(x) + "," + std::to_string(y);
        }
        if (c.shiftX || c.shiftY) {
            list.Shift(c.shiftX, c.shiftY);
            whole.Shift(c.shiftX, c.shiftY, "empty");
        }
        EXPECT_EQ(std::as_const(list).list(), std::as_const(whole).list());
        const auto b = list.written();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) {
                    EXPECT_EQ(std::as_const(list).at(x, y), "empty") << "outside the written bounds: " << x << "," << y;
                }
        list.Refill();
        EXPECT_TRUE(list.filled());
        EXPECT_EQ(std::as_const(list).list(), std::vector<std::string>(25, "empty"));
        // A refill starts the bounds again.
        list.at(3, 0) = "again";
        list.Refill();
        EXPECT_EQ(std::as_const(list).list(), std::vector<std::string>(25, "empty"));
    }
}

TEST(TileChangeLog, HeldPlayerIdsAreStoredPositive) {
    EXPECT_EQ(TileChangeLog(-17, 1, "", "", 0, 0).playerId, 17);
    EXPECT_EQ(TileChangeLog(-1, 1, "", "", 0, 0).playerId, -1);
    EXPECT_EQ(TileChangeLog(12, 1, "", "", 0, 0).playerId, 12);
}

struct UiCase {
    int action;
    const char* target;
    const char* newTarget;
    const char* prefix;
    const char* expect;
};

// The patterns go through the localization front, which reads the built-in term tables.
class TileChangeLogUi : public testsupport::GameTest, public ::testing::WithParamInterface<UiCase> {};

TEST_P(TileChangeLogUi, BuildsTheLine) {
    const auto& c = GetParam();
    TileChangeLog log(42, c.action, c.target, c.newTarget, 3, 4);
    EXPECT_EQ(log.getUIString(c.prefix), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TileChangeLogUi,
    ::testing::Values(UiCase{0, "Stone", "Basket", "Stone", ""},
                      UiCase{7, "Stone", "Basket", "", ""},
                      UiCase{1, "", "Stone", "", "(Latest: ID42 took Stone)"},
                      UiCase{1, "Basket", "Stone", "", "(Latest: ID42 removed Stone from Basket)"},
                      UiCase{2, "", "Stone", "Basket", "Basket (Latest: ID42 left Stone)"},
                      UiCase{2, "Basket", "Stone", "", "(Latest: ID42 added Stone to Basket)"},
                      UiCase{3, "Stone", "Sharp Stone", "", "(Latest: ID42 changed Stone to Sharp Stone)"},
                      UiCase{4, "Stone", "Basket", "Here", "Here (Latest: ID42 replaced Stone with Basket)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
