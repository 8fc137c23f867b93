// The tutorial map resources and their conversion into one map chunk.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "tutorial/TutorialFixture.h"

using namespace game;

namespace {

// Cuts at each single blank and never merges neighbours, so "a  b" gives "a", "" and "b", and a
// blank at the end adds an empty last token. A doubled or leftover blank in joined rows therefore
// shows up in the count. Tabs and line breaks stay inside a token, and an empty text gives one
// empty token.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// 30 rows of 32 tokens naming their own cell: "x:y:0" would not parse, so the biome carries the column and the
// object the row, as "j:0:k".
std::vector<std::string> NumberedRows(const std::string& sep, bool trailingOnFirst) {
    std::vector<std::string> rows;
    for (int k = 0; k < 30; ++k) {
        std::string row;
        for (int j = 0; j < 32; ++j) row += (j ? sep : "") + std::to_string(j) + ":0:" + std::to_string(k);
        // Rows 1 to 29 end with the separator in either case. Row 0 is the choice because joining
        // puts it last, so its trailing separator would land at the very end of the text.
        if (k != 0 || trailingOnFirst) row += sep;
        rows.push_back(row);
    }
    return rows;
}

TEST(TutorialMapRows, JoinIntoNineHundredSixtySingleBlankTokensFromTheBottomLeft) {
    // Each case pairs a separator with a choice for row 0's end: a lone blank, a mixed run of
    // blanks and a tab, a lone tab, and a blank with a line break. The same 960 tokens must come
    // out of all four.
    for (auto [sep, trailing] : {std::pair{std::string(" "), false}, std::pair{std::string(" \t  "), true},
                                 std::pair{std::string("\t"), true}, std::pair{std::string(" \n"), false}}) {
        const std::string text = ChangeProducer::JoinMapRows(NumberedRows(sep, trailing));
        const auto tokens = Tokens(text);
        ASSERT_EQ(tokens.size(), 960u);
        EXPECT_EQ(tokens.front(), "0:0:29") << "the first token is the last row's first: cell (-16, -15)";
        // Token i is column i % 32 of row 29 - i / 32: token 31 ends row 29, token 32 opens row
        // 28, and token 959 is column 31 of row 0.
        EXPECT_EQ(tokens[31], "31:0:29");
        EXPECT_EQ(tokens[32], "0:0:28");
        EXPECT_EQ(tokens.back(), "31:0:0");
        EXPECT_NE(text.back(), ' ') << "no blank at the end";
        EXPECT_EQ(text.find("  "), std::string::npos);
    }
}

class TutorialMap : public testsupport::TutorialScene {};

TEST_F(TutorialMap, BothResourcesHoldValidMapsThatTurnIntoTheWorld) {
    for (const char* name : {"teenagerTutorialMap", "tutorialMap"}) {
        SCOPED_TRACE(name);
        auto text = engine::Engine::Current().resources().LoadText(name);
        ASSERT_TRUE(text);
        auto data = MapData::FromJson(*text);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->mapData.size(), 30u);
        EXPECT_EQ(Tokens(ChangeProducer::JoinMapRows(data->mapData)).size(), 960u);

        engine::LogCapture log;
        // Without this the second pass would still hold the first map's record, and both the list
        // of calls and record 0 would speak of the wrong map.
        replay->Clear();
        producer.SpawnTutorialMap(name);
        ASSERT_EQ(replay->calls, (std::vector<std::string>{"chunk"}));
        auto chunk = replay->Record<MapChunkUpdate>(0);
        EXPECT_EQ(chunk->wdPosX, -16);
        EXPECT_EQ(chunk->wdPosY, -15);
        EXPECT_EQ(chunk->chunkWidth, 32);
        EXPECT_EQ(chunk->chunkHeight, 30);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << "applied without a complaint";
        // A chunk is always ready: applied within the call, the anchor at zero.
        EXPECT_EQ(map->anchor(), engine::Vec2Int(0, 0));
        EXPECT_EQ(map->GetBiome(0, 0), 0) << "grassland at the camp";
        EXPECT_EQ(map->GetBiome(9, -7), 1) << "desert round the cactus";
        EXPECT_EQ(map->GetBiome(6, -7), 3) << "jungle round the banana tree";
        EXPECT_EQ(map->GetBiome(6, -5), 0) << "the burdock grows on grass";
        // Cell (-14, 12) is column 2 and 27 lines above the bottom one at y = -15, which makes it
        // row 29 - 27 = 2 of the resource.
        ASSERT_NE(map->GetObject(-14, 12), nullptr);
        EXPECT_EQ(map->GetObject(-14, 12)->id(), 670);
        // Every cell of the lesson's walks and placements is free and without a floor.
        for (int x = -6; x <= 10; ++x)
            for (int y = -9; y <= 2; ++y) {
                EXPECT_EQ(map->GetObject(x, y), nullptr) << x << "," << y;
                EXPECT_EQ(map->GetFloor(x, y), nullptr) << x << "," << y;
            }
    }
}

TEST_F(TutorialMap, AShortFirstRowIsRefusedAndTheMapKeepsWhatItShowed) {
    producer.SpawnTutorialMap("teenagerTutorialMap");
    // The pointer is kept, not just the id, so the comparison at the end also fails if an equal
    // object was built anew in this cell.
    ObjectController* before = map->GetObject(-14, 12);
    ASSERT_NE(before, nullptr);
    auto rows = NumberedRows(" ", false);
    // Row 0 has no trailing separator here, so the last blank stands just before "31:0:0" and the
    // cut drops exactly that token. The chunk then carries 959 tokens against 32 * 30 = 960 cells.
    rows[0] = rows[0].substr(0, rows[0].rfind(' '));  // 31 tokens
    auto chunk = std::make_shared<MapChunkUpdate>();
    chunk->wdPosX = -16;
    chunk->wdPosY = -15;
    chunk->chunkWidth = 32;
    chunk->chunkHeight = 30;
    chunk->chunkData = ChangeProducer::JoinMapRows(rows);
    bool refused = false;
    try {
        // A catch by hand allows the message to be compared; the flag is needed because a call
        // that throws nothing would skip the handler and its check.
        replay->RecvMapChunkUpdate(chunk);
    } catch (const std::exception& e) {
        refused = true;
        EXPECT_STREQ(e.what(), "Tokens in map chunk data does not match number of cells.");
    }
    EXPECT_TRUE(refused) << "the error reaches the caller";
    EXPECT_EQ(map->GetObject(-14, 12), before);
}

TEST_F(TutorialMap, AResourceOfAnotherFormIsLoggedAndChangesNothing) {
    engine::LogCapture log;
    // Three ways to miss the form: another key, the right key with numbers in place of strings,
    // and text that is no JSON. Each comes back as an empty result, not as an exception.
    EXPECT_FALSE(MapData::FromJson("{\"rows\": []}"));
    EXPECT_FALSE(MapData::FromJson("{\"mapData\": [1, 2]}"));
    EXPECT_FALSE(MapData::FromJson("not json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tutorial map"));
    replay->Clear();
    producer.SpawnTutorialMap("no such map");
    EXPECT_TRUE(replay->calls.empty());
}

}  // namespace
