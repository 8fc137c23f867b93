// The command sender: the exact line of every command, the one pending action and when it is sent, and what
// happens without a connection.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IAnimationClipStore.h"
#include "world/MapRecords.h"
#include "net/CommandController.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "support/GameFixture.h"
#include "world/ControlledObjectController.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2Int;

namespace {

// Stands in for the connection and keeps each line it is given, in order. A blank line is kept as
// an empty string, so it counts toward sent().size() as well.
class LineRecorder : public IRemoteIOHandle {
public:
    void SetInputCB(RemoteInputCB) override {}
    void SetCloseCB(RemoteCloseCB) override {}
    void OutputString(const std::string& text) override { lines.push_back(text); }
    void OutputEmpty() override { lines.push_back(""); }
    void ClientReconnect() override {}
    void CloseConnection() override {}
    std::vector<std::string> lines;
};

// A self player that stands or walks as the test says and walks the paths it is given in one frame.
class ScriptedSelf : public ICommandSelf {
public:
    // Tests set the public fields below to decide what the sender sees when it asks about the self
    // player.
    bool exists() const override { return present; }
    bool isMoving() const override { return moving; }
    Vec2Int GetGridPos() const override { return cell; }
    bool isHeldByOther() const override { return held; }
    void TryToJumpOutOfArms() override { ++jumps; }
    // Returns the scripted path whatever the destination, so a test has to set path before a
    // PlayerMove that should succeed. The arguments are noted, which lets a test check that the
    // neighbour setting reaches the path search unchanged.
    std::optional<std::vector<Vec2Int>> CalculatePath(WorldMap&, Vec2Int dest, ENeighbourGrid n) override {
        asked.emplace_back(dest, n);
        return path;
    }
    // Starting a walk sets moving, and nothing in this class clears it or changes cell. A test
    // therefore ends a walk by setting moving to false itself, and an action given right after a
    // successful PlayerMove is one that waits.
    void SetPathToDest(std::vector<Vec2Int> p) override {
        walked.push_back(p);
        moving = true;
    }

    bool present = true, moving = false, held = false;
    Vec2Int cell{5, 5};
    int jumps = 0;
    // Empty means that there is no way to the destination, which is also the state before a test
    // sets it. That differs from a path of one cell, which is a valid walk that goes nowhere.
    std::optional<std::vector<Vec2Int>> path;
    std::vector<std::pair<Vec2Int, ENeighbourGrid>> asked;
    std::vector<std::vector<Vec2Int>> walked;
};

// Knows one clip, g-1. Its data ends in a byte above 127, so the animation command is checked with
// binary content, and the length is given explicitly when the string is built.
class ClipStore : public IAnimationClipStore {
public:
    bool GetCompressedAnimationData(const std::string& guid, int& compress, std::string& data) override {
        if (guid != "g-1") return false;
        compress = 1;
        data = std::string("\x01\x02\xff", 3);
        return true;
    }
    void SetCompressedAnimationData(const std::string&, bool, const std::string&, bool) override {}
};

class CommandSenderTest : public testsupport::GameTest {
protected:
    // Builds a map with a known anchor and a sender joined to it, to the scripted player and to
    // the recorder. Tests give cells relative to the anchor and expect lines in server
    // coordinates: cell (5, 5) becomes 1000 + 5 = 1005 and -20000 + 5 = -19995.
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        sender = engine::GameObject::Create("Commands")->AddComponent<CommandController>();
        Step();
        // The first chunk beyond 16383 cells fixes the anchor at its corner: (1000, -20000).
        auto chunk = std::make_shared<MapChunkUpdate>();
        chunk->wdPosX = 1000;
        chunk->wdPosY = -20000;
        chunk->chunkWidth = chunk->chunkHeight = 1;
        chunk->chunkData = "0:0:0";
        map->Commit(chunk);
        // The coordinates in the expected lines of this file rest on this anchor. As a fatal check
        // in SetUp it stops the test here, instead of letting every line comparison fail for the
        // same reason.
        ASSERT_EQ(map->anchor(), (Vec2Int{1000, -20000}));
        sender->SetWorldMap(map);
        sender->SetSelf(self);
        sender->SetIOHandle(wire);
    }
    // The id given here is the number expected at the end of lines such as UBABY, BABY and KILL.
    PlayerController* MakePlayer(int id) {
        auto* p = engine::GameObject::Create("player " + std::to_string(id))->AddComponent<PlayerController>();
        p->Init(id, nullptr);
        return p;
    }
    // Hands out the recorder's own list, not a copy, so a test can clear it between commands.
    std::vector<std::string>& sent() { return wire->lines; }

    WorldMap* map = nullptr;
    CommandController* sender = nullptr;
    // Shared with the sender, so a test can change the player's state after SetSelf and the sender
    // sees it on its next question.
    std::shared_ptr<ScriptedSelf> self = std::make_shared<ScriptedSelf>();
    std::shared_ptr<LineRecorder> wire = std::make_shared<LineRecorder>();
};

TEST_F(CommandSenderTest, WalksAreSentAtOnceWithTheStartCellAndOffsets) {
    // Offsets in the MOVE line count from the start cell, not from the cell before. From (5, 5),
    // the cells (6, 5) and (6, 6) give "1 0" and "1 1"; step by step the second pair would be "0
    // 1".
    self->path = std::vector<Vec2Int>{{5, 5}, {6, 5}, {6, 6}};
    sender->PlayerMove({6, 6}, ENeighbourGrid::All);
    // A path of the start cell alone still sends a line. It has no offsets but keeps the blank
    // after the start position. The first walk has left moving set, so this also shows that a move
    // does not wait for the walk under way.
    self->path = std::vector<Vec2Int>{{5, 5}};
    sender->PlayerMove({5, 5}, ENeighbourGrid::None);
    EXPECT_EQ(sent(), (std::vector<std::string>{"MOVE 1005 -19995 1 0 1 1", "MOVE 1005 -19995 "}));
    ASSERT_EQ(self->walked.size(), 2u);
    EXPECT_EQ(self->walked[0], (std::vector<Vec2Int>{{5, 5}, {6, 5}, {6, 6}}));
    EXPECT_EQ(self->asked[0].second, ENeighbourGrid::All);

    // No way there: nothing is sent, the player does not walk, and a waiting action is gone.
    self->moving = true;
    // The player is still walking, so this action waits. The failed move that follows has to drop
    // it even though that move sends nothing itself.
    sender->PlayerUse(nullptr, {9, 9});
    self->path.reset();
    sender->PlayerMove({40, 40}, ENeighbourGrid::None);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(self->walked.size(), 2u);
    EXPECT_FALSE(sender->commandPending());
}

TEST_F(CommandSenderTest, OneActionWaitsForTheEndOfTheWalk) {
    // The path ends at (7, 5), beside the requested cell (8, 5), as a walk to a neighbouring cell
    // does. The action that follows still names (8, 5) and goes out as 1008.
    self->path = std::vector<Vec2Int>{{5, 5}, {6, 5}, {7, 5}};
    sender->PlayerMove({8, 5}, ENeighbourGrid::All);
    sender->PlayerUse(nullptr, {8, 5});
    EXPECT_TRUE(sender->commandPending());
    Step(3);
    EXPECT_EQ(sent().size(), 1u) << "held while walking";
    // Sending happens in a later frame, not at the moment the walk ends, so a Step has to follow
    // before the line can be seen.
    self->moving = false;
    Step();
    EXPECT_EQ(sent().back(), "USE 1008 -19995");
    EXPECT_FALSE(sender->commandPending());

    // Two actions during one walk: only the second is sent.
    self->moving = true;
    sender->PlayerUse(nullptr, {1, 1});
    sender->PlayerDrop({2, 2}, -1);
    self->moving = false;
    Step();
    EXPECT_EQ(sent().back(), "DROP 1002 -19998 -1");
    // Three lines in all: MOVE, USE and DROP. A USE for the replaced action would make it four.
    EXPECT_EQ(sent().size(), 3u);

    // A walk after an action that waits cancels it; so does a jump.
    self->moving = true;
    sender->PlayerUse(nullptr, {1, 1});
    // This move is sent at once and is the fourth line. The scripted path from the start of the
    // test is still in place, so the move succeeds and the cancelled action is not down to a
    // failed path search.
    sender->PlayerMove({9, 9}, ENeighbourGrid::None);
    EXPECT_FALSE(sender->commandPending());
    sender->PlayerUse(nullptr, {1, 1});
    // Nobody holds the player here, so the jump sends no line of its own, yet it still clears the
    // waiting action.
    sender->PlayerLand();
    EXPECT_FALSE(sender->commandPending());
    self->moving = false;
    Step(2);
    // Two more frames after the walk bring nothing: both cancelled actions are gone for good, and
    // the MOVE stays the last line.
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(sent().back().rfind("MOVE ", 0), 0u);
}

TEST_F(CommandSenderTest, EveryCommandLine) {
    auto* baby = MakePlayer(42);
    auto* victim = MakePlayer(43);
    auto* holder = engine::GameObject::Create("pet")->AddComponent<ControlledObjectController>();
    holder->Id = 77;
    holder->SetPosition({3, 4});
    ClipStore clips;
    IAnimationClipStore::SetCurrent(&clips);
    // Commands that take no cell, such as SELF and SREMV, use this one: (2, 3) becomes 1002
    // -19997. It differs from the (1, 2) passed to the others, so a mix-up of the two would show.
    self->cell = {2, 3};

    struct Case {
        std::function<void()> call;
        std::string line;
    };
    // The player stands still throughout, so each call is expected to send its line before it
    // returns, without a frame in between. Where a call gets a null target or leaves out a slot,
    // the line carries a filler such as 0 or -1, which keeps the later fields in place.
    const Case cases[] = {
        {[&] { sender->PlayerUse(nullptr, {1, 2}); }, "USE 1001 -19998"},
        {[&] { sender->PlayerDrop({1, 2}, 3); }, "DROP 1001 -19998 3"},
        {[&] { sender->PlayerSelf(-1); }, "SELF 1002 -19997 -1"},
        {[&] { sender->PlayerGive(baby, {1, 2}); }, "UBABY 1001 -19998 -1 42"},
        {[&] { sender->PlayerBaby(baby, {1, 2}); }, "BABY 1001 -19998 42"},
        {[&] { sender->PlayerRemv(nullptr, {1, 2}); }, "REMV 1001 -19998 0"},
        {[&] { sender->PlayerSRmv(5); }, "SREMV 1002 -19997 5 0"},
        {[&] { sender->PlayerKill(victim, {1, 2}); }, "KILL 1001 -19998 43"},
        {[&] { sender->PlayerFeedPet(holder); }, "FEED_PET 1003 -19996 77"},
        {[&] { sender->PlayerUsePet(holder); }, "USE_PET 1003 -19996 77"},
        {[&] { sender->PlayerSay("aGk="); }, "SAY 0 0 aGk="},
        {[&] { sender->PlayerNameSelf("QQ==", "Qg==", "Qw=="); }, "NAMESELF QQ== Qg== Qw=="},
        {[&] { sender->PlayerNameChild("QQ==", "Qw=="); }, "NAMECHILD QQ== Qw=="},
        {[&] { sender->PlayerNameObject(holder, "QQ==", "Qw=="); }, "NAMEOBJECT 77 QQ== Qw=="},
        {[&] { sender->PlayerCurse(9, "Qw==", -3, 4, BanishCause::TILELOG, true); }, "CURSEPLAYER 9 Qw== -3 4 2 1"},
        {[&] { sender->PlayerCurse(9, "Qw==", 0, 0, BanishCause::NONE, false); }, "CURSEPLAYER 9 Qw== 0 0 0 0"},
        {[&] { sender->PlayerConsumeExtraBenefit("cond-eat:1", 31); }, "EXTRABENEFIT cond-eat:1 31"},
        {[&] { sender->PlayerPlayCustomAnimation("g-1"); }, "PLAY_ANIM g-1 1 " + engine::Base64Encode("\x01\x02\xff")},
        {[&] { sender->PlayerCommandCompanion(holder, 4, "U2l0"); }, "COMPANION_CMD 77 4 U2l0"},
        {[&] { sender->SwitchTarget(5, -1, {2, 3}); }, "SWITCHTARGET 5 -1 1002 -19997"},
    };
    for (const auto& c : cases) {
        // Clearing first lets the comparison also catch a call that sends more than one line.
        sent().clear();
        c.call();
        EXPECT_EQ(sent(), (std::vector<std::string>{c.line})) << c.line;
        EXPECT_FALSE(sender->commandPending()) << c.line;
    }
    // An unknown clip, and a jump while nobody holds the self player, send nothing.
    sent().clear();
    sender->PlayerPlayCustomAnimation("unknown");
    sender->PlayerLand();
    EXPECT_TRUE(sent().empty());
    self->held = true;
    sender->PlayerLand();
    EXPECT_EQ(sent(), (std::vector<std::string>{"JUMP 0 0"}));
    EXPECT_EQ(self->jumps, 1);
    // The store is a local of this test and was registered by address, so it has to be
    // unregistered before it goes out of scope.
    IAnimationClipStore::SetCurrent(nullptr);
}

TEST_F(CommandSenderTest, TheSelfCellIsTakenWhenSentAndLeftPlayersAreHandled) {
    auto* baby = MakePlayer(42);
    auto* victim = MakePlayer(43);
    self->moving = true;
    // The player is at (0, 0) when the command is given and at (7, 1) when the walk ends. The
    // expected 1007 -19999 is the second cell, where the line gets built.
    self->cell = {0, 0};
    sender->PlayerSRmv(2);
    self->cell = {7, 1};
    self->moving = false;
    Step();
    EXPECT_EQ(sent().back(), "SREMV 1007 -19999 2 0");

    // A give to a player who left before the walk ended: warned, nothing sent, nothing pending.
    self->moving = true;
    sender->PlayerGive(baby, {1, 1});
    engine::GameObject::Destroy(&baby->gameObject());
    // The frame runs while the give still waits, so the player is gone before the walk ends. The
    // log capture starts after it, which ties the warning to the frame that tries to send.
    Step();
    engine::LogCapture log;
    self->moving = false;
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Target player is gone."));
    EXPECT_FALSE(sender->commandPending());
    EXPECT_EQ(sent().back(), "SREMV 1007 -19999 2 0");

    // A kill whose victim left is still sent, without the id.
    self->moving = true;
    sender->PlayerKill(victim, {1, 1});
    engine::GameObject::Destroy(&victim->gameObject());
    Step();
    self->moving = false;
    Step();
    // The line ends after the cell: the id field is left out, not filled with a 0 as REMV does for
    // a null target.
    EXPECT_EQ(sent().back(), "KILL 1001 -19999");
}

TEST_F(CommandSenderTest, WithoutAConnectionActionsGoExceptThePetOnes) {
    auto* pet = engine::GameObject::Create("pet")->AddComponent<ControlledObjectController>();
    pet->Id = 5;
    pet->SetPosition({1, 1});
    // From here on the sender has nowhere to write. The player stands still, so walking is not
    // what holds the pet command back.
    sender->SetIOHandle(nullptr);
    self->path = std::vector<Vec2Int>{{5, 5}, {6, 5}};
    sender->PlayerMove({6, 5}, ENeighbourGrid::None);
    EXPECT_TRUE(self->walked.empty()) << "no walk without a connection";
    sender->PlayerUse(nullptr, {1, 1});
    EXPECT_FALSE(sender->commandPending());
    sender->PlayerFeedPet(pet);
    EXPECT_TRUE(sender->commandPending());
    // Had the cell been read at sending, the line would say 1003 -19997. This is the opposite of
    // SREMV, which takes the self player's cell at the last moment.
    pet->SetPosition({3, 3});  // the cell was taken when the command was made
    Step(2);
    EXPECT_TRUE(sender->commandPending());
    sender->SetIOHandle(wire);
    Step();
    EXPECT_EQ(sent(), (std::vector<std::string>{"FEED_PET 1001 -19999 5"}));
    EXPECT_FALSE(sender->commandPending());
}

}  // namespace
