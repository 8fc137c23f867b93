#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "players/PlayersFixture.h"
#include "session/MapRecordRouter.h"
#include "session/NoticeRouter.h"
#include "session/PlayerRecordRouter.h"
#include "world/GridCells.h"

using namespace game;
using engine::Vec2Int;

namespace {

// The session's rooms turn the absolute cells of the players' marks (home markers, monuments, grave moves,
// speech at a cell) into the map's cells by its anchor, here one far out; a cell beyond the map's range from
// the anchor makes its record malformed, and it changes nothing.
class RecordRoutersTest : public testsupport::PlayersScene {
protected:
    static constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    static constexpr int kAnchor = kMax - 108;

    void SetUp() override {
        PlayersScene::SetUp();
        PlainChunk(kAnchor, kAnchor, 16, 16);
        Step();
        ASSERT_EQ(map->anchor(), (Vec2Int{kAnchor, kAnchor}));
        mapRoom.Bind(map);
        Make(1);  // the self player
        speechSub = notices.locationSpeechUpdateEvent().Subscribe(
            [this](int x, int y, const std::string&) { spoken.push_back({x, y}); });
    }

    MapRecordRouter mapRoom;
    PlayerRecordRouter playersRoom{mapRoom};
    NoticeRouter notices{mapRoom};
    engine::Subscription speechSub;
    std::vector<Vec2Int> spoken;
};

TEST_F(RecordRoutersTest, MarksNearAFarAnchorLandOnTheirCells) {
    playersRoom.SetHomeMarker(kAnchor + 3, kAnchor + 2, false, false);
    EXPECT_EQ(players->homeMarkers().homePositions(), (std::vector<Vec2Int>{{3, 2}}));
    LocationSpeechUpdate speech;
    speech.posX = kMax;
    speech.posY = kAnchor - 4;
    speech.text = "hi";
    notices.Apply(speech);
    EXPECT_EQ(spoken, (std::vector<Vec2Int>{{108, -4}}));
}

TEST_F(RecordRoutersTest, MarksBeyondTheMapsRangeAreRefused) {
    EXPECT_THROW(playersRoom.SetHomeMarker(kMin, kAnchor, false, false), CellRangeError);
    EXPECT_THROW(playersRoom.SetHomeMarker(kAnchor, kMin + 1, false, true), CellRangeError);
    MonumentCallUpdate monument;
    monument.posX = kAnchor;
    monument.posY = kMin;
    EXPECT_THROW(playersRoom.Apply(monument), CellRangeError);
    EXPECT_TRUE(players->homeMarkers().homePositions().empty());
    EXPECT_FALSE(players->homeMarkers().hasAny());

    GraveMoveUpdate grave;
    grave.srcPosX = kAnchor;
    grave.srcPosY = kAnchor;
    grave.dstPosX = kMin;
    grave.dstPosY = kAnchor;
    EXPECT_THROW(playersRoom.Apply(grave), CellRangeError);

    LocationSpeechUpdate speech;
    speech.posX = -kAnchor;
    speech.posY = kAnchor;
    speech.text = "hi";
    EXPECT_THROW(notices.Apply(speech), CellRangeError);
    EXPECT_TRUE(spoken.empty());
}

}  // namespace
