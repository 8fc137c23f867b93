/*
 * Checks when update records for the map, the players and the session may take effect, and what
 * they change once they do. A test makes a record and then either asks its IsReady directly or
 * hands it to Commit, which applies it at once or leaves it in a queue. FrameCounter::Tick ends
 * the tick in which a record was made, and Step runs engine frames in which waiting records are
 * applied in order. The usual sequence is therefore record, Tick, Step; without the Tick a
 * frame-bound record stays pending however many frames run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/FrameCounter.h"
#include "session/GameController.h"
#include "core/PreUpdateManager.h"
#include "net/SessionRecords.h"
#include "players/PlayerRecords.h"
#include "world/MapRecords.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerPlaceholder.h"
#include "support/EngineFixture.h"
#include "world/WorldMap.h"

using namespace game;

namespace {

// The shared scene holds the registry and players 1 and 2, but no map and no session. Tests that
// need either one add it themselves.
class UpdateRecordsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The counter is static, so without a reset the ticks of one test would carry over into
        // the next.
        FrameCounter::Reset();
        NewScene();
        engine::GameObject::Create("PreUpdate")->AddComponent<PreUpdateManager>();
        players = engine::GameObject::Create("Players")->AddComponent<PlayerManager>();
        self = MakePlayer(1);
        other = MakePlayer(2);
    }
    // With a parent, the new player's game object hangs below that of another player. That link
    // alone lets a record about the new player find its holder.
    PlayerController* MakePlayer(int id, engine::GameObject* parent = nullptr) {
        // Players without a person object (no catalogue in this scene) are enough for the readiness rules.
        auto* p = players->CreatePlayer(id, 0, nullptr);
        if (parent) p->gameObject().SetParent(parent);
        return p;
    }
    std::shared_ptr<PlayerStatusUpdate> Status(int id) {
        auto s = std::make_shared<PlayerStatusUpdate>();
        s->id = id;
        return s;
    }
    // These pointers are borrowed from the scene's components; the fixture does not delete them.
    PlayerManager* players = nullptr;
    PlayerController* self = nullptr;
    PlayerController* other = nullptr;
};

// There is no Tick in this test, so the counter still stands where it stood when the records were
// constructed and the whole table must answer false. Chunk and origin records, asked with true as
// during a commit, are ready even in their own tick.
TEST_F(UpdateRecordsTest, NoFrameBoundRecordIsReadyInTheTickItWasMade) {
    WorldMap& map = *engine::GameObject::Create("Map")->AddComponent<WorldMap>();
    GameController& session = *engine::GameObject::Create("Session")->AddComponent<GameController>();
    // The records are built inside the lambdas, when the loop calls them, and the name tells which
    // type failed. Map and session are captured by reference, so the table must stay within this
    // test body.
    std::vector<std::pair<const char*, std::function<bool()>>> frameBound = {
        {"MapTileUpdate", [&] { return MapTileUpdate().IsReady(map, false); }},
        {"PlayerStatusUpdate", [&] { return PlayerStatusUpdate().IsReady(*self, false); }},
        {"PlayerFoodUpdate", [&] { return PlayerFoodUpdate().IsReady(*self, false); }},
        {"PlayerMoveUpdate", [&] { return PlayerMoveUpdate().IsReady(*self, false); }},
        {"PlayerSpeechUpdate", [&] { return PlayerSpeechUpdate().IsReady(*self, false); }},
        {"PlayerNameUpdate", [&] { return PlayerNameUpdate().IsReady(*self, false); }},
        {"PlayerLineageUpdate", [&] { return PlayerLineageUpdate().IsReady(*self, false); }},
        {"PlayerCurseLevelUpdate", [&] { return PlayerCurseLevelUpdate().IsReady(*self, false); }},
        {"PlayerHeatUpdate", [&] { return PlayerHeatUpdate().IsReady(*self, false); }},
        {"PlayerDyingUpdate", [&] { return PlayerDyingUpdate().IsReady(*self, false); }},
        {"PlayerDeathUpdate", [&] { return PlayerDeathUpdate().IsReady(*self, false); }},
        {"PlayerEmotionUpdate", [&] { return PlayerEmotionUpdate().IsReady(*self, false); }},
        {"PlayerAnimationUpdate", [&] { return PlayerAnimationUpdate().IsReady(*self, false); }},
        {"PlayerOutOfRangeUpdate", [&] { return PlayerOutOfRangeUpdate().IsReady(*self, false); }},
        {"GraveCreationUpdate", [&] { return GraveCreationUpdate().IsReady(*self, false); }},
        {"ApocalypseUpdate", [&] { return ApocalypseUpdate().IsReady(session, false); }},
        {"MonumentCallUpdate", [&] { return MonumentCallUpdate().IsReady(session, false); }},
        {"GraveMoveUpdate", [&] { return GraveMoveUpdate().IsReady(session, false); }},
        {"LocationSpeechUpdate", [&] { return LocationSpeechUpdate().IsReady(session, false); }},
    };
    for (auto& [name, ready] : frameBound) EXPECT_FALSE(ready()) << name;
    EXPECT_TRUE(MapChunkUpdate().IsReady(map, true));
    EXPECT_TRUE(MapOriginUpdate().IsReady(map, true));
}

TEST_F(UpdateRecordsTest, HeatAppliesInThePreUpdateAfterTheFrameMark) {
    auto heat = std::make_shared<PlayerHeatUpdate>();
    heat->heat = 0.75f;
    self->Commit(heat);
    // Two engine frames pass without a Tick and the heat is still 0: frames alone do not make a
    // record ready.
    Step(2);
    EXPECT_EQ(self->heat(), 0.f);
    FrameCounter::Tick();
    Step();
    EXPECT_EQ(self->heat(), 0.75f);
}

TEST_F(UpdateRecordsTest, ChunkAndOriginApplyDuringCommitWhenTheMapQueueIsEmpty) {
    auto& map = *engine::GameObject::Create("Map")->AddComponent<WorldMap>();
    auto origin = std::make_shared<MapOriginUpdate>();
    origin->origin = {5, -7};
    map.Commit(origin);
    EXPECT_EQ(map.origin(), (std::pair<int, int>{5, -7}));
    // Made in the current tick, this tile change cannot apply yet and stays at the front of the
    // map's queue.
    auto tile = std::make_shared<MapTileUpdate>();
    tile->content = "0";  // an empty cell: a tile change the map can apply
    map.Commit(tile);
    // On an empty queue this origin would apply inside Commit, as {5, -7} did. Behind the tile it
    // has to wait, because overtaking would change the order in which the map sees its updates.
    auto later = std::make_shared<MapOriginUpdate>();
    later->origin = {1, 1};
    map.Commit(later);
    EXPECT_EQ(map.origin(), (std::pair<int, int>{5, -7})) << "waits behind the tile change";
    FrameCounter::Tick();
    Step();
    EXPECT_EQ(map.origin(), (std::pair<int, int>{1, 1}));
}

// One row of the readiness table: the state of the session and the player, the fields of the
// status, and the expected answer.
struct StatusCase {
    const char* name;
    bool aboutSelf;
    bool observing;
    float moveSpeed;
    bool forced;
    // -1 stands for no responsible player.
    int responsibleId;
    // 0 and -1 are empty hands and a positive value is an object id. Below -1 it is a held player
    // with the sign turned, so -55 is player 55.
    int holdingID;
    bool ready;
};

TEST_F(UpdateRecordsTest, StatusReadinessTable) {
    // Player 9 exists only as a dead one. The table needs that third kind of id, since a dead
    // player does not hold a status back while an unknown one does.
    players->KillIPlayer(players->GetOrCreatePlaceholder(9, nullptr));
    const StatusCase cases[] = {
        {"other player standing", false, false, 0, false, -1, 0, true},
        {"other player walking waits", false, false, 1.5f, false, -1, 0, false},
        {"other player walking but forced", false, false, 1.5f, true, -1, 0, true},
        {"self walking while playing", true, false, 1.5f, false, -1, 0, true},
        {"self walking while observing", true, true, 1.5f, false, -1, 0, false},
        {"responsible player unknown", true, false, 0, false, 77, 0, false},
        {"responsible player known", true, false, 0, false, 2, 0, true},
        {"responsible player dead", true, false, 0, false, 9, 0, true},
        {"holding an object", true, false, 0, false, -1, 33, true},
        {"holding nothing (-1)", true, false, 0, false, -1, -1, true},
        {"holding an unknown player", true, false, 0, false, -1, -55, false},
        {"holding a known player", true, false, 0, false, -1, -2, true},
        {"holding a dead player", true, false, 0, false, -1, -9, true},
        {"responsible unknown beats known held", true, false, 0, false, 77, -2, false},
    };
    FrameCounter::Tick();  // every record below was made in an earlier tick
    for (const auto& c : cases) {
        // Each row starts from the same count, makes its status and then ticks once, so the record
        // is exactly one tick old and its age cannot be the reason for a false.
        FrameCounter::Reset();
        players->InitSession(c.observing, true);
        PlayerController& p = c.aboutSelf ? *self : *other;
        p.SetSpeed(c.moveSpeed);
        auto s = Status(p.playerId());
        s->forced = c.forced;
        s->responsibleId = c.responsibleId;
        s->holdingID = c.holdingID;
        FrameCounter::Tick();
        EXPECT_EQ(s->IsReady(p, false), c.ready) << c.name;
        // Self and other are shared between the rows, so a speed left over would turn a later
        // standing row into a walking one.
        p.SetSpeed(0);
    }
}

// The queue of a player is strictly first in, first out. The heat is old enough to apply, but the
// status before it waits for player 42, so both stay pending.
TEST_F(UpdateRecordsTest, StatusWaitingForAnUnknownPlayerHoldsTheLaterRecordsOfThatPlayer) {
    auto s = Status(1);
    s->responsibleId = 42;
    self->Commit(s);
    auto heat = std::make_shared<PlayerHeatUpdate>();
    heat->heat = 3;
    self->Commit(heat);
    FrameCounter::Tick();
    Step(2);
    EXPECT_EQ(self->heat(), 0.f);
    EXPECT_EQ(self->pendingCount(), 2u);
    // Once player 42 is registered, a single frame is enough to drain both records.
    MakePlayer(42);
    Step();
    EXPECT_EQ(self->heat(), 3.f);
    EXPECT_FALSE(self->hasPendingCommit());
}

TEST_F(UpdateRecordsTest, StatusCommittedInALaterTickWaitsForItsHolder) {
    // A held player's record made in an earlier tick and committed now remembers its holder's
    // latest record and waits until the holder's stream has moved past it.
    auto* carried = MakePlayer(3, &other->gameObject());
    auto holderRecord = std::make_shared<PlayerHeatUpdate>();
    other->Commit(holderRecord);
    // The status is made before the Tick and checked after it, which is the case where it looks
    // for its holder's latest record. The holder has had one commit so far, hence the expected id
    // 1.
    auto s = Status(3);
    FrameCounter::Tick();
    EXPECT_TRUE(s->IsReady(*carried, true) == false);
    EXPECT_EQ(s->dependantPlayer.get(), other);
    EXPECT_EQ(s->dependancyCommitId, 1);
    // This second holder record belongs to the current tick, so the next Step applies record 1 and
    // leaves record 2 waiting. The status may go ahead although the holder's queue is not empty.
    other->Commit(std::make_shared<PlayerHeatUpdate>());
    EXPECT_FALSE(s->IsReady(*carried, false)) << "holder's record 1 is still pending";
    Step();
    EXPECT_TRUE(s->IsReady(*carried, false)) << "holder's stream is past record 1 (now fronted by 2)";
}

TEST_F(UpdateRecordsTest, FoodReadiness) {
    FrameCounter::Tick();
    auto food = std::make_shared<PlayerFoodUpdate>();
    food->responsibleId = -1;
    FrameCounter::Tick();
    EXPECT_TRUE(food->IsReady(*self, false));
    food->responsibleId = 555;  // nobody shown with that id
    EXPECT_TRUE(food->IsReady(*self, false));
    // The same food record is asked several times on purpose. Passing true stores the commit to
    // wait for in the record, so the later calls with false depend on that earlier call.
    food->responsibleId = 2;
    other->Commit(std::make_shared<PlayerHeatUpdate>());
    EXPECT_TRUE(food->IsReady(*self, false)) << "committed in its own tick: dependancyCommitId stays 0";
    EXPECT_FALSE(food->IsReady(*self, true)) << "remembers commit 1, which is still pending";
    FrameCounter::Tick();
    Step();
    EXPECT_TRUE(food->IsReady(*self, false));
}

TEST_F(UpdateRecordsTest, RecordsSetWhatTheirTableSays) {
    FrameCounter::Tick();
    auto lineage = std::make_shared<PlayerLineageUpdate>();
    lineage->ancestorIds = {5, 7};
    auto curse = std::make_shared<PlayerCurseLevelUpdate>();
    curse->curseLevel = 2;
    self->Commit(lineage);
    self->Commit(curse);
    FrameCounter::Tick();
    Step();
    // The list is a pointer that is null until a lineage arrives, so it is checked before it is
    // read.
    ASSERT_NE(self->ancestorIds(), nullptr);
    EXPECT_EQ(*self->ancestorIds(), (std::vector<int>{5, 7}));
    EXPECT_EQ(self->curseLevel(), 2);
    auto score = std::make_shared<PlayerLifeScoreUpdate>();
    FrameCounter::Tick();
    // The exception comes out of Commit itself; no frame has to run first.
    EXPECT_THROW(self->Commit(score), NotImplementedChange)
        << "a life score is read by the session, never applied to a player";
}

TEST_F(UpdateRecordsTest, ASessionThatFindsNoEventOrScoreManagerSaysSo) {
    // The capture has to exist before the controller is added, or messages logged while it starts
    // would be missed.
    engine::LogCapture log;
    auto& session = *engine::GameObject::Create("Session")->AddComponent<GameController>();
    Step();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "found no PlayerManager")) << "the registry is there";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GameController found no GameEventManager"));
    auto score = std::make_shared<PlayerLifeScoreUpdate>();
    score->accumulatedScore = 12;
    // Without a score manager the call must log and return, not fail.
    session.RecvPlayerLifeScoreUpdate(score);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "GameController found no LifeScoreManager: the life score update is dropped."));
}

}  // namespace
