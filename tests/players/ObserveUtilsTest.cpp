// The observe notice kinds: each value gives its sentence; a number that does not parse is logged and counts
// as 0.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "players/ObserveUtils.h"
#include "support/EngineFixture.h"

namespace {

namespace O = game::ObserveUtils;

// The notices need no scene or players, so the plain engine fixture is enough.
class ObserveNoticeTest : public testsupport::EngineTest {};

TEST_F(ObserveNoticeTest, EachKindGivesItsSentence) {
    // The vote notices are put together from these parts, joined by one space. Keeping each part
    // once shows which parts a value selects.
    const std::string voted = "Your vote has been registered.";
    const std::string prevented = "The player is prevented from coming to this area.";
    const std::string donkey = "The player has been banished to Donkey Town for their crimes.";
    const std::string more = "More votes are required, to result in banishment.";
    const std::string already = "You have already registered a vote.";
    const std::string born = "You have been banished by the other players.";
    struct Case {
        std::string text, expected;
    };
    // The numbers given to the vote notices pick the parts, and 7 for a failed vote or 0 for a
    // successful one falls to the sentence about more votes. For the teleport 0, 1 and 2 name
    // east, west and north, and 5 gives south. The time in PlayerBornCursed is in seconds: 7325 is
    // 2 hours and 125 seconds, shown as 2 minutes. Minutes are cut, so 3659 gives 1 hour and 0
    // minutes, but 59 shows 1 minute instead of nothing. Zero and negative times leave the time
    // out.
    const Case cases[] = {
        {O::AlreadyCursed("").ToString(), "The player is already banished"},
        {O::ChildRelatedBanish("7").ToString(), "This player will not become your mother or child for 7 days."},
        {O::CurseFailed("3").ToString(), already},
        {O::CurseFailed("2").ToString(), already + " " + donkey},
        {O::CurseFailed("1").ToString(), already + " " + prevented},
        {O::CurseFailed("7").ToString(), already + " " + more},
        {O::CurseSuccess("4").ToString(), "An observer has voted to banish you"},
        {O::CurseSuccess("5").ToString(), "You have voted to banish the player"},
        {O::CurseSuccess("2").ToString(), voted + " " + prevented},
        {O::CurseSuccess("3").ToString(), prevented + " " + donkey},
        {O::CurseSuccess("1").ToString(), voted + " " + donkey},
        {O::CurseSuccess("0").ToString(), voted + " " + more},
        {O::GeoBanishmentTeleport("0").ToString(),
         "Other players have banished you from the area. You have been teleported away to the east."},
        {O::GeoBanishmentTeleport("1").ToString(),
         "Other players have banished you from the area. You have been teleported away to the west."},
        {O::GeoBanishmentTeleport("2").ToString(),
         "Other players have banished you from the area. You have been teleported away to the north."},
        {O::GeoBanishmentTeleport("5").ToString(),
         "Other players have banished you from the area. You have been teleported away to the south."},
        {O::PlayedCursedSelf("").ToString(), "No vote was registered. You tried to banish yourself."},
        {O::PlayedIdOnCoolDown("").ToString(),
         "You have already voted to banish the same player once within the latest 24 hours."},
        {O::PlayerBornCursed("0").ToString(), born},
        {O::PlayerBornCursed("-5").ToString(), born},
        {O::PlayerBornCursed("59").ToString(),
         born + " You need to play for 0 hours and 1 minutes before you can go back."},
        {O::PlayerBornCursed("3600").ToString(),
         born + " You need to play for 1 hours and 0 minutes before you can go back."},
        {O::PlayerBornCursed("3659").ToString(),
         born + " You need to play for 1 hours and 0 minutes before you can go back."},
        {O::PlayerBornCursed("7325").ToString(),
         born + " You need to play for 2 hours and 2 minutes before you can go back."},
        {O::RebirthBlockedByGeoBanishment("").ToString(),
         "Other players have banished you from your Rebirth location. Either pick a new location or wait until your "
         "banishment wears off."},
        {O::RebirthFailed("").ToString(), "Rebirth isn't active for you. You have been born normally instead."},
    };
    // Each notice was already turned into text when the table was built, so a failure prints both
    // sentences.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST_F(ObserveNoticeTest, ANumberThatDoesNotParseIsLoggedAndCountsAsZero) {
    // Must exist before the first notice is made, since the message is logged while the
    // constructor runs.
    engine::LogCapture log;
    EXPECT_EQ(O::CurseSuccess("x1").m_value, 0);
    // After a failed parse the notice still gives a full sentence, the same one as for a real 0.
    EXPECT_EQ(O::CurseSuccess("x1").ToString(), O::CurseSuccess("0").ToString());
    // The text is all digits, but the number lies above 2147483647, so it is treated like text
    // that is no number.
    EXPECT_EQ(O::PlayerBornCursed("99999999999").m_value, 0) << "beyond 32 bits";
    // The message names both the notice kind and the rejected text, so a bad value can be traced
    // to its source.
    EXPECT_TRUE(log.Contains("Exception in CurseSuccess's constructor, parameter: x1"));
    EXPECT_TRUE(log.Contains("Exception in PlayerBornCursed's constructor, parameter: 99999999999"));
    // A counter-check: a number that parses is kept as it is, even when it is larger than the
    // values listed in the sentences above.
    EXPECT_EQ(O::GeoBanishmentTeleport("12").m_value, 12);
}

}  // namespace
