/*
 * Feeds raw server messages to the parser and checks which processor calls come out, in what order
 * and with what values. A message opens with a keyword line; what follows is cut into lines and
 * fields, or, for compressed kinds, inflated from the bytes behind the # first. A recording
 * processor keeps the calls as text and the records as objects, numbered in order of arrival.
 * Faulty input may end in no call or in an exception, and what it adds to the log must stay short,
 * escaped and within a budget that belongs to the parser and is settled when the parser is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogBudget.h"
#include "net/BasicServerMessageProcessor.h"
#include "net/ServerMessageParser.h"
#include "engine/Log.h"
#include "engine/Zlib.h"
#include "support/EngineFixture.h"
#include "support/RecordingProcessor.h"

using namespace game;
using testsupport::RecordingProcessor;

namespace {

// A length-first payload: the keyword line and head text, "#", then the zlib bytes of the body.
std::string Compressed(const std::string& head, const std::string& inner) { return head + "#" + engine::ZlibDeflate(inner); }

class ServerMessageParserTest : public testsupport::EngineTest {
protected:
    // Uses a parser and processor of its own, so no row of a table can affect the next. Nothing is
    // caught here: an unexpected exception fails the calling test.
    std::vector<std::string> Calls(const std::string& message) {
        RecordingProcessor p;
        ServerMessageParser parser(p);
        parser.Parse(nullptr, message, message);
        return p.calls;
    }
    RecordingProcessor proc;
    // Built on proc and declared after it, so it is destroyed first.
    std::unique_ptr<ServerMessageParser> parser;
    void SetUp() override {
        EngineTest::SetUp();
        parser = std::make_unique<ServerMessageParser>(proc);
    }
    // Goes through the shared pair, so records pile up in proc over a whole test and later indexes
    // depend on the earlier messages.
    void Parse(const std::string& m) { parser->Parse(nullptr, m, m); }
};

// An empty list means that the message is taken without a call and also without an exception.
struct CallCase {
    std::string message;
    std::vector<std::string> calls;
};

TEST_F(ServerMessageParserTest, KeywordTable) {
    // Several rows show what is skipped in silence. MX takes lines of 8 or 11 fields and passes
    // over the one of 9, so three lines give two calls. A PM line whose path has an odd number of
    // coordinates gives no record. GV and CX want a single entry and ignore a message with two. In
    // HOMEMARKER only 1 reads as true, so the 2 gives false.
    const CallCase cases[] = {
        {"ACCEPTED\nextra\nlines", {"RecvLoginResponse(true,0)"}},
        {"SHUTDOWN\n", {"RecvLoginResponse(false,1)"}},
        {"SERVER_FULL\n", {"RecvLoginResponse(false,2)"}},
        {"SERVER_PAUSED\n", {"RecvLoginResponse(false,3)"}},
        {"REJECTED\n", {"RecvLoginResponse(false,5)"}},
        {"REJECTED_MIS_VERSION\n", {"RecvLoginResponse(false,8)"}},
        {"REJECTED_WRONG_PASS\n", {"RecvLoginResponse(false,10)"}},
        {"REJECTED_MIS_LOGINCODE\n", {"RecvLoginResponse(false,9)"}},
        {"REJECTED_WRONG_LOGINHASH\n", {"RecvLoginResponse(false,10)"}},
        {"REJECTED_BANNED\n", {"RecvLoginResponse(false,11)"}},
        {"INVALID_TICKET\n", {"RecvLoginResponse(false,6)"}},
        {"REJECTED_GUESTS_FULL\n", {"RecvLoginResponse(false,12)"}},
        {"AP\n", {"RecvApocalypseUpdate(record)"}},
        {"AD\n", {}},
        {"PONG\n", {}},
        {"SD\n", {"RecvServerForceShutdown()"}},
        {"FM", {}},
        {"FM\n", {"RecvFrameComplete()"}},
        {"NOSUCH\n1 2", {}},
        {"SN\nx\n17\n24\nbigserver\nlin42\n\nmore text", {"RecvSequenceNumber(bigserver,lin42,0,0,17,24)"}},
        {"SHUTDOWN_IN_GAME\n30\n", {"RecvServerSoftShutdown(30)"}},
        {"MX\n1 2 3 0 -1 0 0 0\n1 2 3 4 5 6 7 8 9\n4 5 6 7 8 2 9 10 1 1 2.5", {"RecvMapTileUpdate(record)", "RecvMapTileUpdate(record)"}},
        {"CLIENT_MAP_ORIGIN\nO 100 -200\n", {"RecvMapOriginUpdate(record)"}},
        {"LIFE_SCORE\n12 340\n", {"RecvPlayerLifeScoreUpdate(record)"}},
        {"MN\n1 2 3\n", {"RecvMonumentCall(record)"}},
        {"GV\n1 2 33\n", {"RecvGraveCreated(33,record)"}},
        {"GV\n1 2 33\n4 5 66\n", {}},
        {"GM\n1 2\n3 4\n", {"RecvGraveMoved(record)"}},
        {"CX\n\n7\n\n", {"RecvCurseTokenUpdate(7)"}},
        {"CX\n7\n8\n", {}},
        {"FMLYLANG\nen\nzh", {"RecvFamilyLanguage(en\nzh)"}},
        {"HOMEMARKER\n10 20 1 0", {"RecvHomeMarker(10,20,true,false)"}},
        {"HOMEMARKER\n10 20 2 1", {"RecvHomeMarker(10,20,false,true)"}},
        {"TARGET_ID\n55\n", {"RecvTargetPlayerUpdate(true,-1,55)"}},
        {"TARGET_FAILED\n3 4 5\n", {"RecvTargetPlayerUpdate(false,3,4)"}},
        {"TARGET_FAILED\n3\n", {}},
        {"POWERLESS_ON\n90\n", {"RecvPowerlessUpdate(true,90)"}},
        {"POWERLESS_OFF\n", {"RecvPowerlessUpdate(false,0)"}},
        {"CO\nMOVE_END 7 10 20\nFOO 1 2\n\nSATIETY 7 3 10", {"RecvControlledObjectChange(record)", "RecvControlledObjectChange(record)"}},
        {"OBJECT_UPDATE\n7 10 20 3 575 RG9n 0 -1 0 5 10", {"RecvControlledObjectUpdate(record)"}},
        {"PU\n5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1\n6 X X 20.5 reason_age", {"RecvPlayerDeathUpdate(6,record)", "RecvPlayerStatusUpdate(5,record)"}},
        {"PU\n1 2\n", {}},
        {"PM\n1 2 3 1.5 1 0 1 0\n1 2 3 1.5 1 0 1 0 1\n", {"RecvPlayerMoveUpdate(1,record)"}},
        {"FX\n5 10 33 4 1.5 -1", {"RecvPlayerFoodUpdate(record)"}},
        {"HX\n0.25\n", {"RecvPlayerHeatUpdate(record)"}},
        {"PS\n12/1 SGVsbG8=\n\n13\n", {"RecvPlayerSpeechUpdate(12,record)", "RecvPlayerSpeechUpdate(13,record)"}},
        {"LS\n1 2 some text here\n", {"RecvLocationSpeechUpdate(record)"}},
        {"PO\n4\n\n5\n", {"RecvPlayerOutOfRangeUpdate(4,record)", "RecvPlayerOutOfRangeUpdate(5,record)"}},
        {"DY\n4 1\n5\n", {"RecvPlayerDyingUpdate(4,record)", "RecvPlayerDyingUpdate(5,record)"}},
        {"HE\n4 whatever\n", {"RecvPlayerDyingUpdate(4,record)"}},
        {"NM\n4 TmFtZQ==\n", {"RecvPlayerNameUpdate(4,record)"}},
        {"LN\n4 5 0 7\n", {"RecvPlayerLineageUpdate(4,record)"}},
        {"CU\n4 2\n5\n", {"RecvCurseLevelUpdate(4,record)"}},
        {"PE\n4 3\n", {"RecvPlayerEmotionUpdate(4,record)"}},
        {"ANIM_START\n4 guid 1 AAAA\n4 guid 1\n", {"RecvAnimationDefinition(guid,1,AAAA)", "RecvPlayerAnimationUpdate(4,record)"}},
        {"NOTIFICATION\n{\"format\":{\"en\":\"Hi {0}\"},\"args\":[{\"type\":\"plain\",\"value\":\"you\"}],\"minShowSeconds\":2,\"maxShowSeconds\":5,\"isPrivate\":true}",
         {"RecvNotification(Hi you,en,2,5,true)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Calls(c.message), c.calls) << c.message;
    // Pins the number of keywords, so adding or dropping one fails here until the table above is
    // looked at again.
    EXPECT_EQ(ServerMessageParser::Keywords().size(), 51u);
}

TEST_F(ServerMessageParserTest, MapMessages) {
    // Three cells for a chunk of 2 by 2: the parser hands the inflated text on whole and does not
    // compare the number of cells with the size in the head.
    const std::string cells = "3:0:0 3:0:0 1:0:512";
    Parse(Compressed("MC\n2 2 10 -20\n", cells));
    // The long form with 11 fields. The comma in 7,8 belongs to the content, which stays one text;
    // the old position starts at the ninth field and the speed comes last.
    Parse("MX\n4 5 6 7,8 8 2 9 10 1 1 2.5");
    ASSERT_EQ(proc.records.size(), 2u);
    auto mc = proc.Record<MapChunkUpdate>(0);
    EXPECT_EQ(mc->chunkWidth, 2);
    EXPECT_EQ(mc->chunkHeight, 2);
    EXPECT_EQ(mc->wdPosX, 10);
    EXPECT_EQ(mc->wdPosY, -20);
    EXPECT_EQ(mc->chunkData, cells);
    auto mx = proc.Record<MapTileUpdate>(1);
    EXPECT_EQ(mx->content, "7,8");
    EXPECT_EQ(mx->responsibleId, 8);
    EXPECT_EQ(mx->actionType, 2);
    EXPECT_EQ(mx->oldPosX, 1);
    EXPECT_FLOAT_EQ(mx->speed, 2.5f);

    engine::LogCapture log;
    // The fifth of the eight fields is not a number. Both the field and its whole line are logged
    // before the exception leaves Parse.
    EXPECT_THROW(Parse("MX\n1 2 3 4 bad 6 7 8"), std::exception);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, " +Failed convertion from bad to an int."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, " +This entire line is 1 2 3 4 bad 6 7 8"));
}

// The greeting and the map chunk fail with their own texts; nothing reaches the processor.
TEST_F(ServerMessageParserTest, GreetingAndChunkFailuresCarryTheirTexts) {
    struct Case {
        std::string message;
        const char* what;
    };
    // The greeting needs exactly five lines before a blank one: six or four fail, and a blank line
    // at the front leaves none. A chunk needs a # with bytes behind it and exactly four numbers in
    // its head; the double space in the last row makes an empty fifth part.
    const Case cases[] = {
        {"SN\nx\n17\n24\nbigserver\nlin42\nsixth", "Wrong format"},
        {"SN\nx\n17\n24\nbigserver", "Wrong format"},
        {"SN\n\nx\n17\n24\nbigserver\nlin42", "Wrong format"},
        {"MC\n1 1 0 0\n", "Wrong format"},
        {Compressed("MC\n1 1 0\n", "1:2:3"), "Wrong number"},
        {Compressed("MC\n1 1 0 0 0\n", "1:2:3"), "Wrong number"},
        {Compressed("MC\n1  1 0 0\n", "1:2:3"), "Wrong number"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.message);
            // Reached only when Parse returns. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const ServerMessageFormatException& e) {
            EXPECT_STREQ(e.what(), c.what) << c.message;
        }
    }
    EXPECT_TRUE(proc.calls.empty());
}

// The wrapper holds a complete message, so its inflated text goes through the parser again, with
// or without a closing # of its own. Compressed bytes can have any value, # included, so an inner
// chunk comes through only if its bytes are passed on untouched.
TEST_F(ServerMessageParserTest, CompressedWrapper) {
    const std::string pu = "PU\n5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1\n#";
    EXPECT_EQ(Calls(Compressed("CM\n", pu)), (std::vector<std::string>{"RecvPlayerStatusUpdate(5,record)"}));
    const std::string innerMc = Compressed("MC\n1 1 0 0\n", "1:2:3");
    Parse(Compressed("CM\n", innerMc));
    ASSERT_EQ(proc.records.size(), 1u);
    EXPECT_EQ(proc.Record<MapChunkUpdate>(0)->chunkData, "1:2:3") << "an inner MC keeps its bytes";
    EXPECT_EQ(Calls(Compressed("CM\n", Compressed("CM\n", "FM\n"))), (std::vector<std::string>{"RecvFrameComplete()"}));
}

TEST_F(ServerMessageParserTest, PlayerStatusAndDeathLines) {
    Parse("PU\n"
          "5 19 1 1 10 11 33,44:45:46,47 1 3 4 12 0 0.5 1 0 7 8 12.5 60 3.25 1,2;0;3;0;0;0;0 1 44 -1 1 0 2\n"
          "6 19 1 1 10 11 0 1 3 4 12 0 0.5 1 0 X X 41.5 0 0 0 0 reason_hunger\n"
          "7 X X 30 reason_killed_123\n"
          "8 X X 30. reason_succumbed_77\n"
          "9 nothing here\n"
          "10 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1;2;3;4;5;6 0 0 -1\n");
    // Each of the six lines gives one record, and the order is reversed: record 0 is the line of
    // player 10 and record 5 that of player 5.
    ASSERT_EQ(proc.records.size(), 6u);
    auto last = proc.Record<PlayerStatusUpdate>(0);
    EXPECT_EQ(last->id, 10) << "lines are handled last line first";
    EXPECT_TRUE(last->clothings.empty()) << "six clothing parts give an empty list";
    // The line of player 10 stops at the responsible id, without the three fields that player 5
    // has after it, so these keep their defaults.
    EXPECT_FALSE(last->heldYum);
    EXPECT_FALSE(last->showPremiumLook);
    EXPECT_EQ(last->banishmentSeverity, 0);
    // Three words without an age or a reason still give a death record, with -1 as the mark for no
    // age. A line of only two fields, as in the keyword table, gives nothing.
    auto none = proc.Record<PlayerDeathUpdate>(1);
    EXPECT_EQ(none->reason, EDeathReason::Unknown);
    EXPECT_EQ(none->ageOverride, -1.f);
    auto succumbed = proc.Record<PlayerDeathUpdate>(2);
    EXPECT_EQ(succumbed->reason, EDeathReason::Succumbed);
    // The number behind the reason's name is the weapon's id. The age was sent as 30. with nothing
    // after the point, which reads as 30.
    EXPECT_EQ(succumbed->weaponId, 77);
    EXPECT_FLOAT_EQ(succumbed->ageOverride, 30.f);
    auto killed = proc.Record<PlayerDeathUpdate>(3);
    EXPECT_EQ(killed->reason, EDeathReason::Killed);
    EXPECT_EQ(killed->weaponId, 123);
    // This line has the length and layout of a status line up to the X X, which stands where
    // player 5 has the destination 7 8 and makes it a death. Its reason carries no number, so the
    // weapon stays 0.
    auto hunger = proc.Record<PlayerDeathUpdate>(4);
    EXPECT_EQ(hunger->reason, EDeathReason::Hunger);
    EXPECT_FLOAT_EQ(hunger->ageOverride, 41.5f);
    EXPECT_EQ(hunger->weaponId, 0);
    auto s = proc.Record<PlayerStatusUpdate>(5);
    EXPECT_EQ(s->id, 5);
    EXPECT_EQ(s->displayId, 19);
    EXPECT_TRUE(s->actionAttempt);
    EXPECT_EQ(s->holdingID, 33);
    // Commas separate what the outer object holds and colons what an inner one holds:
    // 33,44:45:46,47 is 33 holding 44 and 47, where 44 in turn holds 45 and 46.
    EXPECT_EQ(s->cInfo, (ContainedInfo{33, {{44, {{45, {}}, {46, {}}}}, {47, {}}}}));
    EXPECT_EQ(s->heldTransitionSourceID, 12);
    EXPECT_FLOAT_EQ(s->heat, 0.5f);
    EXPECT_TRUE(s->doneMoving);
    EXPECT_FALSE(s->forced);
    EXPECT_EQ(s->destX, 7);
    EXPECT_FLOAT_EQ(s->age, 12.5f);
    // The clothing field is cut at semicolons into seven parts, and each part is read like a held
    // object: 1,2 is item 1 holding item 2.
    ASSERT_EQ(s->clothings.size(), 7u);
    EXPECT_EQ(s->clothings[0], (ContainedInfo{1, {{2, {}}}}));
    EXPECT_EQ(s->clothings[2].objectId, 3);
    EXPECT_TRUE(s->justAte);
    EXPECT_EQ(s->justAteId, 44);
    EXPECT_EQ(s->responsibleId, -1);
    EXPECT_TRUE(s->heldYum);
    EXPECT_FALSE(s->showPremiumLook);
    EXPECT_EQ(s->banishmentSeverity, 2);
}

// Messages and lines longer than the parser keeps inline: every line is read, each field from its place.
TEST_F(ServerMessageParserTest, LongMessagesAndLongLines) {
    std::string pu = "PU";
    for (int id = 1; id <= 70; ++id) {
        pu += "\n" + std::to_string(id) + " 19 0 0 0 0 " + std::to_string(100 + id) + ",5:6 0 0 0 0 0 0.5 1 0 7 8 12.5 60 3.25 " +
              "1;2;3;4;5;6;7 0 0 -1 1 0 " + std::to_string(id % 3);
        // Even players get 5 * id extra fields behind the last one that is read, from 10 for
        // player 2 to 350 for player 70, whose line then has 377. The extra fields must neither
        // shift nor replace the known ones.
        if (id % 2 == 0)
            for (int extra = 0; extra < 5 * id; ++extra) pu += " 9";
    }
    Parse(pu);
    ASSERT_EQ(proc.records.size(), 70u);
    // The two counters run against each other because record 0 comes from the last line, that of
    // player 70.
    for (int id = 70, i = 0; id >= 1; --id, ++i) {
        auto s = proc.Record<PlayerStatusUpdate>(i);
        EXPECT_EQ(s->id, id) << "lines are handled last line first";
        EXPECT_EQ(s->cInfo, (ContainedInfo{100 + id, {{5, {{6, {}}}}}}));
        EXPECT_EQ(s->clothings.size(), 7u);
        EXPECT_EQ(s->clothings[6].objectId, 7);
        EXPECT_TRUE(s->heldYum);
        EXPECT_EQ(s->banishmentSeverity, id % 3) << "the last field read of a line of " << 27 + (id % 2 == 0 ? 5 * id : 0);
    }
    // A path of many steps in one move line.
    std::string pm = "PM\n3 1 1 2.5 1 0";
    for (int k = 0; k < 60; ++k) pm += " " + std::to_string(k) + " " + std::to_string(-k);
    Parse(pm);
    // Index 70 follows the 70 status records already in the shared processor.
    auto move = proc.Record<PlayerMoveUpdate>(70);
    // The start position counts as the first entry, so 60 steps give 61. Steps are kept as sent
    // and not added to the start of 1 1, hence 59 and -59 at the end.
    ASSERT_EQ(move->pathToDest.size(), 61u);
    EXPECT_EQ(move->pathToDest[60], (std::pair<int, int>{59, -59}));
}

// The speech message has two lines and gives two records, so the indexes run 0 for the move, 1 and
// 2 for speech, then one for each message. Speech lines are handled first line first, unlike those
// of PU.
TEST_F(ServerMessageParserTest, PlayerLineBodies) {
    Parse("PM\n1 2 3 1.5 1 1 4 5\n");
    Parse("PS\n12/1 abc def\n13\n");
    Parse("PE\n4 3\n");
    Parse("LN\n4 5 0 7\n");
    Parse("FX\n5 10 33 4 1.5 -1 2 3");
    Parse("LS\n1 2 two words\n");
    auto pm = proc.Record<PlayerMoveUpdate>(0);
    EXPECT_EQ(pm->pathToDest, (std::vector<std::pair<int, int>>{{2, 3}, {4, 5}}));
    EXPECT_TRUE(pm->truncated);
    EXPECT_FALSE(pm->demo);
    // The 1 behind the slash in 12/1 marks a curse. Player 13 has neither a mark nor a text, and
    // the text is then empty.
    auto curse = proc.Record<PlayerSpeechUpdate>(1);
    EXPECT_TRUE(curse->isCurse);
    EXPECT_EQ(curse->text, "abc def");
    EXPECT_EQ(proc.Record<PlayerSpeechUpdate>(2)->text, "");
    // The line ends after the emotion, and the duration is then 10.
    EXPECT_EQ(proc.Record<PlayerEmotionUpdate>(3)->duration, 10);
    // A zero among the ancestors is left out: 5 0 7 gives 5 and 7.
    EXPECT_EQ(proc.Record<PlayerLineageUpdate>(4)->ancestorIds, (std::vector<int>{5, 7}));
    auto fx = proc.Record<PlayerFoodUpdate>(5);
    EXPECT_EQ(fx->lastAteId, 33);
    EXPECT_FLOAT_EQ(fx->lastSpeed, 1.5f);
    EXPECT_EQ(fx->yumBonus, 2);
    EXPECT_EQ(fx->yumMultiplier, 3);
    EXPECT_EQ(proc.Record<LocationSpeechUpdate>(6)->text, "two words");
}

// Covers broken JSON, a format that asks for more arguments than were sent, an array in place of
// an object, and a byte that is not valid UTF-8. Unlike a bad map field, these failures are caught
// inside Parse and no exception comes out.
TEST_F(ServerMessageParserTest, NotificationFailuresAreLoggedAndCallNothing) {
    for (const std::string& m : std::vector<std::string>{"NOTIFICATION\n{broken", "NOTIFICATION\n{\"format\":{\"en\":\"{0} and {1}\"},\"args\":[{\"type\":\"plain\",\"value\":\"a\"}]}",
                                "NOTIFICATION\n[1,2]", std::string("NOTIFICATION\n{\"format\":{\"en\":\"\xff\"}}")}) {
        engine::LogCapture log;
        EXPECT_TRUE(Calls(m).empty()) << m;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Fail to parse server notification message")) << m;
    }
}

// Malformed and hostile input: every keyword with missing, extra and non-numeric fields. Each message either
// calls nothing or fails with an exception (which the connection pump logs); nothing crashes or hangs.
TEST_F(ServerMessageParserTest, HostileInputNeverCrashes) {
    std::vector<std::string> messages;
    const std::vector<std::string> bodies = {"",     "\n",    "x",         "x y z", "1",       "-1 -1 -1 -1 -1",
                                             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28",
                                             "99999999999 1", "1.5e999 nan inf", "\n\n\n", "  ", "1  2",
                                             "$#\\", std::string("\0\xff\x80", 3), "X X 1e5 reason_killed_", "reason_succumbed_x",
                                             "MOVE_BEGIN 1 -5 1 1 1", "MOVE_BEGIN 1 2147483647", "SPAWNED 1 2 3 4 5 !!!", "ABILITIES 1 1;x 2"};
    for (const auto& k : ServerMessageParser::Keywords())
        for (const auto& b : bodies) {
            messages.push_back(k + "\n" + b);
            messages.push_back(k + "\n" + b + "#" + b);
        }
    // A zlib bomb: 16 MiB of zeros in a few kilobytes, beyond the inflation cap.
    const std::string bomb = engine::ZlibDeflate(std::string(16u << 20, '0'), 9);
    messages.push_back("MC\n1 1 0 0\n#" + bomb);
    messages.push_back("CM\n#" + bomb);
    messages.push_back("MC\n1 1 0 0\n#not zlib");
    // Compressed wrappers nested beyond the limit.
    std::string nested = "FM\n";
    // Each round wraps the result of the one before, so the FM in the middle is reached only after
    // 40 inflations.
    for (int i = 0; i < 40; ++i) nested = "CM\n#" + engine::ZlibDeflate(nested);
    messages.push_back(nested);

    RecordingProcessor p;
    // Limits well below the test data: 1 MiB of inflated text against a body of 16 MiB, and four
    // levels of wrapping against forty.
    ServerMessageParser hostile(p, ServerMessageParser::Limits{1u << 20, 4});
    engine::LogCapture log;
    size_t failed = 0;
    for (const auto& m : messages) {
        try {
            hostile.Parse(nullptr, m, m);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    // A parser that swallowed every fault would pass the loop above too; this makes sure that many
    // of the messages are refused openly.
    EXPECT_GT(failed, 100u);
    // Taken before the two refused messages, so a call made before the failure was noticed would
    // show.
    const size_t before = p.calls.size();
    EXPECT_THROW(hostile.Parse(nullptr, "MC\n1 1 0 0\n#" + bomb, "MC\n1 1 0 0\n#" + bomb), ServerMessageFormatException);
    EXPECT_THROW(hostile.Parse(nullptr, nested, nested), ServerMessageFormatException);
    EXPECT_EQ(p.calls.size(), before);

    std::string allowed = "FM\n";
    // Four wraps are exactly the limit, so the limit itself is still allowed.
    for (int i = 0; i < 4; ++i) allowed = "CM\n#" + engine::ZlibDeflate(allowed);
    hostile.Parse(nullptr, allowed, allowed);
    EXPECT_EQ(p.calls.back(), "RecvFrameComplete()") << "nesting up to the limit is unwrapped";
}

// What a hostile server sends reaches the log cut short and escaped: a logged line never holds a line break,
// an escape sequence or more than a few hundred bytes of the message, whether the parser logs it itself or
// the exception it throws is logged by the connection pump.
TEST_F(ServerMessageParserTest, ServerBytesReachTheLogCutAndEscaped) {
    // Tries to start a line of its own and to clear a terminal: a line feed, a carriage return and
    // an escape sequence.
    const std::string forged = "\n[error] forged line\r\n\x1b[2J";
    // One MiB, so a copy that is not cut short breaks the size check at once.
    const std::string junk(1u << 20, 'J');
    const std::string cases[] = {
        "CLIENT_MAP_ORIGIN\nO 1 2" + forged + junk,
        "OBJECT_UPDATE\n7 10 20 3 575 RG9n 0 -1 0 5 10" + forged + junk,
        "MX\n1 2 3 4 bad" + forged + junk,
        "MX\n1 2 3 4 5" + std::string("\x1b[2J", 4) + junk + " 6 7 8",
        "MX\n1 2 x" + junk + " 4 5 6 7 8",
        "CO\nFOO\x1b[2J" + junk + "\r\n",
        "CO\nMOVE_END" + junk,
        "CO\nMOVE_END 7 x\x1b]0;" + junk,
        "LS\n1\x1b[2J" + junk,
        "GM\n1 2\n3 " + junk + "\n",
        "PU\n" + junk + forged,
        "MC\n1 1 0 0\n#" + engine::ZlibDeflate("1:0:\x1b" + junk),
        "MC\n1 1 0 0\n#" + engine::ZlibDeflate("1:0:0:" + junk),
    };
    // Takes a view because it checks both exception texts and captured log lines. On a failure
    // only the first 40 bytes of the message are shown, since the whole would print a megabyte.
    auto expectSafe = [](std::string_view line, const std::string& message) {
        EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string_view::npos) << message.substr(0, 40);
        EXPECT_LT(line.size(), 1024u) << message.substr(0, 40);
    };
    for (const auto& m : cases) {
        engine::LogCapture log;
        try {
            // Throwing and returning are both accepted here; what counts is the text that either
            // way leaves behind.
            Parse(m);
        } catch (const std::exception& e) {
            expectSafe(e.what(), m);
        }
        for (const auto& line : log.lines()) expectSafe(line.text, m);
    }
}

// Twenty thousand faulty messages add at most the parser's budget to the log; the rest is counted and the
// count told when the session's parser goes.
TEST_F(ServerMessageParserTest, AFloodOfFaultyMessagesIsLoggedWithinABudget) {
    engine::LogCapture log;
    {
        RecordingProcessor p;
        ServerMessageParser flooded(p);
        for (int i = 0; i < 20000; ++i) {
            try {
                flooded.Parse(nullptr, "MX\n1 2 3 4 bad 6 7 8", "MX\n1 2 3 4 bad 6 7 8");
            } catch (const std::exception&) {
            }
            flooded.Parse(nullptr, "CLIENT_MAP_ORIGIN\nO 1 2", "CLIENT_MAP_ORIGIN\nO 1 2");
        }
        // The MX message fails before it reaches the processor, so the 20000 calls all come from
        // the map origins, one for each round.
        EXPECT_EQ(p.calls.size(), 20000u) << "the good messages still count";
    }
    size_t bytes = 0;
    for (const auto& l : log.lines()) bytes += l.text.size();
    // The 1024 bytes on top leave room for text beyond the budget, such as the notice that further
    // lines are left out.
    EXPECT_LT(bytes, LogBudget::kDefaultBytes + 1024);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Further log lines of the game server's messages are left out."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "more log lines of the game server's messages were left out."));
}

TEST_F(ServerMessageParserTest, BasicProcessorAcceptsEverything) {
    // The processor is a component, so it is made on an object and belongs to the engine; the
    // parser works on a reference to it.
    auto* basic = engine::GameObject::Create("basic")->AddComponent<BasicServerMessageProcessor>();
    ServerMessageParser p(*basic);
    // Well-formed messages of every kind it ignores pass through without a word.
    engine::LogCapture log;
    p.Parse(nullptr, "PU\n1 X X 3 reason_age", "PU\n1 X X 3 reason_age");
    p.Parse(nullptr, "CLIENT_MAP_ORIGIN\nO 1 2", "CLIENT_MAP_ORIGIN\nO 1 2");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
