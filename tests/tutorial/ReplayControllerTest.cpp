// Where the tutorial's processor commits each kind of record.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tutorial/TutorialFixture.h"

using namespace game;

namespace {

// Each test hands records straight to the replay controller and reads the players' pending counts
// before the next frame. That order matters, because stepping frames empties the queues.
class ReplayRouting : public testsupport::TutorialScene {};

TEST_F(ReplayRouting, RecordsGoToTheirPlayersAndFoodAlwaysToTheSelfPlayer) {
    FreeMap();
    auto* self = producer.SpawnPlayer(5, {0, 0}, HumanGender::Female, SkinTone::Asian, 12, false);
    auto* mother = producer.SpawnPlayer(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false);
    Step(2);
    // The counts below are absolute, so both queues must start at zero, with the spawning already
    // settled by the two frames above.
    ASSERT_EQ(self->pendingCount() + mother->pendingCount(), 0u);

    replay->RecvPlayerFoodUpdate(std::make_shared<PlayerFoodUpdate>());
    // The call names no player, so the count shows that the record reached player 5, the self
    // player.
    EXPECT_EQ(self->pendingCount(), 1u);
    auto move = std::make_shared<PlayerMoveUpdate>();
    replay->RecvPlayerMoveUpdate(1, move);
    EXPECT_TRUE(move->demo) << "a move record is marked as a demonstration";
    replay->RecvPlayerSpeechUpdate(1, std::make_shared<PlayerSpeechUpdate>());
    replay->RecvPlayerNameUpdate(1, std::make_shared<PlayerNameUpdate>());
    replay->RecvPlayerLineageUpdate(1, std::make_shared<PlayerLineageUpdate>());
    EXPECT_EQ(mother->pendingCount(), 4u);

    // Records for players that are not in the scene are dropped; a status record also says so.
    engine::LogCapture log;
    replay->RecvPlayerSpeechUpdate(9, std::make_shared<PlayerSpeechUpdate>());
    replay->RecvPlayerNameUpdate(9, std::make_shared<PlayerNameUpdate>());
    replay->RecvPlayerMoveUpdate(9, std::make_shared<PlayerMoveUpdate>());
    replay->RecvPlayerLineageUpdate(9, std::make_shared<PlayerLineageUpdate>());
    // This check has to come before the status record, which writes an error into the same
    // capture.
    EXPECT_TRUE(log.lines().empty());
    replay->RecvPlayerStatusUpdate(9, std::make_shared<PlayerStatusUpdate>());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "player 9"));
    Step(2);
    // One record for self and four for the mother were queued, and two frames use up all five.
    EXPECT_EQ(self->pendingCount() + mother->pendingCount(), 0u);
}

TEST_F(ReplayRouting, TheFrameTickAdvancesOncePerFrameAndOnAFrameMark) {
    const int before = FrameCounter::ticks();
    Step(5);
    EXPECT_EQ(FrameCounter::ticks(), before + 5);
    replay->RecvFrameComplete();
    // No frame is stepped here, so the sixth tick comes from the mark alone: 5 + 1.
    EXPECT_EQ(FrameCounter::ticks(), before + 6);
}

}  // namespace
