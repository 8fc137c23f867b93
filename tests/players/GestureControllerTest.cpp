// The rule book of play on a real world: which commands each gesture issues for the self player's state, the
// objects involved and the transition rules of the data set.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "players/GestureController.h"
#include "players/CommandLog.h"
#include "players/ObserverGestureController.h"
#include "world/ControlledObjectController.h"
#include "players/ICommandHandler.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "support/GameFixture.h"
#include "world/ContainerController.h"
#include "world/MapRecords.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

// Ids in the loaded data set, so expectations rest on its rules for them: the tests treat 32 as
// permanent without an empty-hand rule, 2142 as permanent with one, and 640 as a weapon that
// reaches one cell.
constexpr int kWoman = 19, kStone = 33, kRock = 32, kBananaTree = 2142, kBasket = 292, kKnife = 640, kGooseberry = 31;

using testsupport::Cell;
using testsupport::CommandLog;

// Each test builds a small world, places players by status records, sends a gesture straight to
// the controller and compares the whole command log as text. Exact comparison also proves that no
// extra command went out.
class GestureControllerTest : public testsupport::GameTest {
protected:
    // The managers go into the scene first, then one frame runs, then the data set is checked as
    // loaded. The session starts last, so the first player a test creates becomes the self player
    // whose gestures are judged.
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
        engine::GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
        auto* catalogue = engine::GameObject::Create("ObjectManager");
        objects = catalogue->AddComponent<ObjectManager>();
        catalogue->AddComponent<TransitionManager>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        gestures = engine::GameObject::Create("Gestures")->AddComponent<GestureController>();
        gestures->SetWorldMap(map);
        Step();
        ASSERT_TRUE(objects->EnsureLoaded());
        players->InitSession(false, true);
    }
    // A 16 x 16 world around (0, 0) with the given objects.
    void World(const std::map<std::pair<int, int>, int>& things) {
        // The origin of -8 with a size of 16 covers cells -8 to 7 on both axes. Cells are written
        // row by row, y outside and x inside, which must match the order in which the chunk is
        // read.
        auto chunk = std::make_shared<MapChunkUpdate>();
        chunk->wdPosX = chunk->wdPosY = -8;
        chunk->chunkWidth = chunk->chunkHeight = 16;
        for (int y = -8; y < 8; ++y)
            for (int x = -8; x < 8; ++x) {
                auto it = things.find({x, y});
                // A cell is written as "0:0:" and its object id, with a space before it except for
                // the first. Cells absent from the map get id 0, so committing a new world also
                // overwrites what an earlier one put there.
                chunk->chunkData += (chunk->chunkData.empty() ? "" : " ") + std::string("0:0:") +
                                    std::to_string(it == things.end() ? 0 : it->second);
            }
        map->Commit(chunk);
    }
    // Puts a player into a known state by executing a full status record at once instead of
    // queueing it. Calling it again with the same id keeps the same avatar and replaces position,
    // age and held object, which is how tests change what the hand holds.
    PlayerController* Player(int id, Vec2Int at, float age, int holding = 0) {
        auto* p = players->GetRealPlayer(id);
        // Creation order matters: the first player created in a session is the self player, so
        // tests make theirs before the others.
        if (!p) p = players->CreatePlayer(id, kWoman, map);
        auto s = std::make_shared<PlayerStatusUpdate>();
        s->id = id;
        s->displayId = kWoman;
        s->destX = at.x;
        s->destY = at.y;
        s->age = age;
        s->doneMoving = true;
        s->forced = true;
        s->holdingID = holding;
        // The held object is given twice, as a plain id and as contained info with an empty
        // content list, so that both tell the same story.
        s->cInfo = ContainedInfo{holding, {}};
        s->lastSpeed = 3.75f;
        p->Execute(*s);
        return p;
    }
    // Looked up on each call; after committing a world again the tests ask here anew instead of
    // keeping an earlier pointer.
    ObjectController* At(int x, int y) { return map->GetObject(x, y); }

    ObjectManager* objects = nullptr;
    PlayerManager* players = nullptr;
    WorldMap* map = nullptr;
    GestureController* gestures = nullptr;
    // Collects commands as text in order of issue and keeps them until a test clears said, so
    // clearing marks the start of what the next check sees.
    CommandLog cmd;
};

// The last number in a logged walk is the neighbour choice: 15 where the player is to stop beside
// the target, 0 where the walk ends on the cell itself.
TEST_F(GestureControllerTest, ActionsWalkBesideTheirTargetFirstUnlessAlreadyThere) {
    World({{{1, 1}, kStone}, {{1, 0}, kStone}, {{3, 0}, kRock}, {{0, 2}, kBananaTree}});
    auto* self = Player(12, {0, 0}, 20);
    // The cases depend on this player being the self player and standing still, since walking
    // changes the answer for a side neighbour.
    ASSERT_EQ(players->selfPlayer(), self);
    ASSERT_FALSE(self->isMoving());

    struct Case {
        Vec2Int target;
        std::vector<std::string> said;
    };
    // Each row lists the complete log in order: (1,1) must show the walk before the use, while
    // (3,0) must show a walk and no use.
    const Case cases[] = {
        {{1, 1}, {"move 1,1 15", "use 1,1"}},  // diagonal: not a neighbour
        {{1, 0}, {"use 1,0"}},                 // side neighbour, standing still
        {{3, 0}, {"move 3,0 0"}},              // permanent without an empty-hand rule: walk onto it
        {{0, 2}, {"move 0,2 15", "use 0,2"}},  // permanent with an empty-hand rule
    };
    for (const auto& c : cases) {
        cmd.said.clear();
        ASSERT_NE(At(c.target.x, c.target.y), nullptr) << Cell(c.target);
        gestures->TapOn(At(c.target.x, c.target.y), cmd);
        EXPECT_EQ(cmd.said, c.said) << Cell(c.target);
    }
    // While walking every approach walks again, even next to the target.
    self->SetPathToDest({{0, 0}, {0, -1}});
    // No frame runs after the path is set, so the player is still next to (1,0). The walking state
    // is all that differs from the earlier row, where the same tap gave a bare use.
    ASSERT_TRUE(self->isMoving());
    cmd.said.clear();
    gestures->TapOn(At(1, 0), cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 1,0 15", "use 1,0"}));
    // A tap on a cell walks onto it.
    cmd.said.clear();
    // The cell overload needs no object there: the empty cell (4,4) gives a walk ending on it,
    // hence the 0.
    gestures->TapOn(Vec2Int{4, 4}, cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 4,4 0"}));
}

// The rows sit on both sides of each limit. A self age of 14 passes and 13 fails; another player's
// age of 4.9 passes and 5 fails. The last row has fitting ages and fails on the stone in hand
// alone.
TEST_F(GestureControllerTest, BabiesArePickedUpOnlyByAdultsWithFreeHands) {
    World({});
    struct Case {
        float selfAge, otherAge;
        int holding;
        bool baby;
    };
    const Case cases[] = {
        {14, 3, 0, true}, {13, 3, 0, false}, {14, 5, 0, false}, {14, 4.9f, 0, true}, {20, 1, kStone, false},
    };
    int id = 20;
    for (const auto& c : cases) {
        // A fresh session per row lets the row's first player become the self player again. The
        // ids also move on by ten, 32 and 33 in the first row, then 42 and 43, so no row meets a
        // player of an earlier one.
        players->Reset();
        players->InitSession(false, true);
        Player(12 + id, {0, 0}, c.selfAge, c.holding);
        auto* other = Player(13 + id, {1, 0}, c.otherAge);
        cmd.said.clear();
        gestures->TapOn(other, cmd);
        // Stays empty for the rows without a pick-up, so a refused tap must issue nothing at all,
        // not even a walk.
        std::vector<std::string> expected;
        if (c.baby) expected.push_back("baby " + std::to_string(13 + id) + " 1,0");
        EXPECT_EQ(cmd.said, expected) << c.selfAge << " " << c.otherAge;
        id += 10;
    }
}

TEST_F(GestureControllerTest, AWeaponKillsWithinItsReachAndWalksOtherwise) {
    World({});
    Player(12, {0, 0}, 30, kKnife);  // the knife reaches 1 cell
    // One target stands at distance 1, within the knife's reach, and the other at distance 2, just
    // beyond it.
    auto* near = Player(13, {1, 0}, 30);
    auto* far = Player(14, {0, 2}, 30);
    gestures->DragTo(near, cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"kill 13 1,0"}));
    cmd.said.clear();
    gestures->DragTo(far, cmd);
    // Out of reach the kill is still issued, but behind a walk that stops beside the target.
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 0,2 15", "kill 14 0,2"}));
    // Food given to another player walks beside them first.
    Player(12, {0, 0}, 30, kGooseberry);
    // Giving id 12 a new status swapped the knife for the gooseberry on the same avatar, so the
    // same drag to the same target changes from a kill to a gift.
    cmd.said.clear();
    gestures->DragTo(far, cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 0,2 15", "give 14 0,2"}));
}

TEST_F(GestureControllerTest, HoldingABabyWalksOntoThingsAndPutsItDownOnACell) {
    World({{{2, 0}, kStone}});
    auto* self = Player(12, {0, 0}, 30);
    auto* baby = Player(13, {0, 0}, 1);
    self->SetHeldPlayer(baby, true);
    // Without the baby in the arms the tap below would be an ordinary tap with free hands, so the
    // hold is checked first.
    ASSERT_EQ(self->heldPlayer(), baby);
    gestures->TapOn(At(2, 0), cmd);
    // With free hands a tap on a stone out of reach walks with 15 and then uses it. While a baby
    // is held there is just the walk onto the cell.
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 2,0 0"}));
    cmd.said.clear();
    gestures->DragDown({0, -1}, cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"drop 0,-1 -1"}));
}

// Two facts choose the command: whether the container holds anything and whether the player's hand
// is full.
TEST_F(GestureControllerTest, ContainersGiveTakeOrUseByWhatTheyHold) {
    World({{{1, 0}, kBasket}});
    auto* basket = At(1, 0);
    ASSERT_NE(basket, nullptr);
    ASSERT_FALSE(basket->container()->hasAnything());
    Player(12, {0, 0}, 30);
    gestures->TapOn(basket, cmd);
    // Same avatar, now with a full hand; the log is not cleared, so both taps are checked together
    // below.
    Player(12, {0, 0}, 30, kStone);
    gestures->TapOn(basket, cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"use 1,0", "use 1,0"})) << "empty: used with either hand";

    // With something inside: bare hands take out, full hands put in.
    World({{{1, 0}, kBasket}});
    cmd.said.clear();
    // A chunk of a single cell replaces (1,0). Its object part lists the container's id first and
    // its content after the comma, so 292,33 is the basket with a stone inside.
    auto chunk = std::make_shared<MapChunkUpdate>();
    chunk->wdPosX = 1;
    chunk->wdPosY = 0;
    chunk->chunkWidth = chunk->chunkHeight = 1;
    chunk->chunkData = "0:0:292,33";
    map->Commit(chunk);
    ASSERT_TRUE(At(1, 0)->container()->hasAnything());
    // The hand still holds the stone from the first half, so this tap is the one that puts in; the
    // status on the next line then empties the hand for the tap that takes out. The expected log
    // has that order.
    gestures->TapOn(At(1, 0), cmd);
    Player(12, {0, 0}, 30);
    gestures->TapOn(At(1, 0), cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"drop 1,0 -1", "remv 1,0"}));
}

TEST_F(GestureControllerTest, TheTapFilterPrefersPeopleThenTheTopObjectInTheCell) {
    World({{{1, 0}, kStone}, {{2, 0}, kBasket}});
    auto* self = Player(12, {0, 0}, 30);
    auto* other = Player(13, {1, 0}, 30);
    ObjectController* stone = At(1, 0);
    ObjectController* basket = At(2, 0);
    // A person before any object; then the object lying in the tapped cell.
    EXPECT_EQ(gestures->FilterTapOnCandidates({1, 0}, {stone, other->ownObject()}), other->ownObject());
    // The basket comes first among the candidates and still loses, so the tapped cell decides here
    // and not the order of the list.
    EXPECT_EQ(gestures->FilterTapOnCandidates({1, 0}, {basket, stone}), stone)
        << "the basket is drawn no higher but does not lie in the tapped cell";
    EXPECT_EQ(gestures->FilterTapOnCandidates({1, 0}, {}), nullptr);
    // The self player alone counts only when nothing else is there.
    EXPECT_EQ(gestures->FilterTapOnCandidates({0, 0}, {self->ownObject()}), self->ownObject());
    // Drag up: the object in the cell when the hands are free is picked, a permanent one is not.
    World({{{1, 0}, kStone}, {{2, 0}, kRock}});
    EXPECT_EQ(gestures->FilterDragUpCandidates({1, 0}, {At(1, 0)}), At(1, 0));
    EXPECT_EQ(gestures->FilterDragUpCandidates({2, 0}, {At(2, 0)}), nullptr);
    cmd.said.clear();
    // Calls the handler directly with the object the filter has just refused, to show what the
    // gesture does when it does reach a permanent object.
    gestures->DragUp(At(2, 0), cmd);
    EXPECT_EQ(cmd.said, (std::vector<std::string>{"move 2,0 15"})) << "a permanent non-container: only the walk";
}

// An observer finds what a tap means as a player does, except that a companion creature's picture never wins,
// and nothing an observer does on the world becomes a command.
TEST_F(GestureControllerTest, AnObserverFindsWhatATapMeansAndCommandsNothing) {
    // Only this test needs creatures, so their registry is made here and given a frame before it
    // is used.
    auto* registry = engine::GameObject::Create("Creatures")->AddComponent<ControlledObjectManager>();
    Step();
    World({{{1, 0}, kStone}});
    auto* self = Player(12, {0, 0}, 30);
    auto* other = Player(13, {2, 0}, 30);
    auto* dog = registry->CreateControlledObject(7, 575, "Dog", map);
    ASSERT_NE(dog->Object(), nullptr);
    // The dog must have a picture that is tied to its controller, or the comparison between play
    // and observing would not be about a creature at all.
    ASSERT_NE(dog->Object()->parentController(), nullptr);
    ObjectController* stone = At(1, 0);
    auto* observer = engine::GameObject::Create("Observer")->AddComponent<ObserverGestureController>();
    // Both controllers get this same list with the dog first, so a different answer comes from
    // their rules and not from the input.
    const std::vector<ObjectController*> underFinger{dog->Object(), stone};
    EXPECT_EQ(gestures->FilterTapOnCandidates({1, 0}, underFinger), dog->Object()) << "in play the creature wins";
    EXPECT_EQ(observer->FilterTapOnCandidates({1, 0}, underFinger), stone) << "an observer means the stone beneath";
    EXPECT_EQ(observer->FilterTapOnCandidates({2, 0}, {stone, other->ownObject()}), other->ownObject());
    EXPECT_EQ(observer->FilterTapOnCandidates({1, 0}, {}), nullptr);
    // No drag finds anything, where play would lift the stone or give to the player.
    ASSERT_EQ(gestures->FilterDragUpCandidates({1, 0}, {stone}), stone);
    EXPECT_EQ(observer->FilterDragUpCandidates({1, 0}, {stone}), nullptr);
    EXPECT_EQ(observer->FilterDragToCandidates({2, 0}, {other->ownObject()}, false), nullptr);
    EXPECT_EQ(observer->FilterDragToCandidates({1, 0}, {stone}, true), nullptr);
    // The calls go through the handler interface, so each one reaches the observer by its
    // override, and they cover taps and drags on self, players, objects, cells and the creature.
    IGestureHandler& h = *observer;
    h.TapSelf(cmd, {0, 0});
    h.TapOn(other, cmd);
    h.TapOn(stone, cmd);
    h.TapOn(Vec2Int{3, 0}, cmd);
    h.DragSelf(cmd);
    h.DragTo(other, cmd);
    h.DragTo(stone, cmd);
    h.DragTo(Vec2Int{3, 0}, cmd);
    h.DragTo(dog->Object(), dog, cmd);
    h.DragUp(stone, cmd);
    h.DragDown(Vec2Int{0, -1}, cmd);
    // The message reads front() of the log, which is valid because gtest evaluates it only when
    // the check fails, and then the log has an entry.
    EXPECT_TRUE(cmd.said.empty()) << cmd.said.front();
    // The same taps in play do command.
    gestures->TapOn(Vec2Int{3, 0}, cmd);
    // A counter-check: the log does record this cell tap in play, so its emptiness above means
    // something.
    EXPECT_FALSE(cmd.said.empty());
    (void)self;
}

}  // namespace
