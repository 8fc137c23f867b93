// The local play statistics gathered from the events of online games, as stored in the preferences.
#include "platform/GameStatisticsManager.h"

#include <gtest/gtest.h>

#include <clocale>

#include "core/GameEventManager.h"
#include "lobby/GameServerManager.h"
#include "players/PlayersFixture.h"
#include "privateservers/PrivateServerInfo.h"

using game::EDeathReason;
using game::GameStatisticsManager;

namespace {

// Plays whole games by raising the session events and stepping the engine, then compares what the
// statistics object holds with what the preferences hold.
class GameStatisticsTest : public testsupport::PlayersScene {
protected:
    engine::Preferences& prefs() { return eng().prefs(); }
    // Created on first use, so a test can put texts into the preferences before the object reads
    // them. After destroying it a test must also clear the pointer; the next call then makes a new
    // object, which stands for a restart of the app.
    GameStatisticsManager* Stats() {
        if (!stats) stats = engine::GameObject::Create("GameStatisticsManager")->AddComponent<GameStatisticsManager>();
        return stats;
    }
    // Its privateServer member decides whether a game counts as public: null means public, and a
    // set one keeps the game out of the recent list.
    game::GameServerManager* Servers() {
        if (!servers) servers = engine::GameObject::Create("GameServerManager")->AddComponent<game::GameServerManager>();
        return servers;
    }
    // One online game: started, the self player born unless not, some seconds of play, and its end.
    void PlayGame(double seconds, float age, EDeathReason reason, bool born = true, bool observer = false,
                  game::EGameType type = game::EGameType::OnlineGame) {
        // The order matters: the old session is cleared and the observer flag set before the start
        // event, and the self player is born before the seconds run.
        players->Reset();
        players->InitSession(observer, false);
        events->StartInstance(type);
        Step();
        if (born) Make(next++);
        // One step is a sixtieth of a second. Adding 0.5 rounds to the nearest step before the cut
        // to int, so 30 seconds give int(1800.5) = 1800 steps.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) Step();
        events->sessionTerminationEvent().Raise(age, reason, 0);
        Step();
    }
    int64_t now() { return eng().time().UtcNowMillis(); }

    GameStatisticsManager* stats = nullptr;
    game::GameServerManager* servers = nullptr;
    int next = 1;
};

TEST_F(GameStatisticsTest, AFirstRunReadsNothing) {
    auto* s = Stats();
    EXPECT_EQ(s->totalSessionTime(), 0);
    EXPECT_EQ(s->longestLivedAge(), 0);
    EXPECT_EQ(s->totalSessions(), 0);
    EXPECT_EQ(s->lastNormalPlayTime(), 0);
    EXPECT_EQ(s->lastNormalFinishTime(), 0);
    EXPECT_TRUE(s->recentPublicGames().empty());
    EXPECT_FALSE(s->isPaidUser());
}

TEST_F(GameStatisticsTest, HowEachKindOfGameCounts) {
    // The last three flags are separate results: play time with finish time, the session count,
    // and an entry in the recent list. A quit or lost connection gives time and an entry but no
    // count, while a game ended before birth gives a count and nothing else of the three.
    struct Case {
        const char* what;
        bool born, observer, privateServer;
        EDeathReason reason;
        game::EGameType type;
        bool time, counted, entry;
    } cases[] = {
        {"public life", true, false, false, EDeathReason::OldAge, game::EGameType::OnlineGame, true, true, true},
        {"private server", true, false, true, EDeathReason::Hunger, game::EGameType::OnlineGame, true, true, false},
        {"quit button", true, false, false, EDeathReason::ManuallyQuit, game::EGameType::OnlineGame, true, false, true},
        {"lost connection", true, false, false, EDeathReason::Disconnected, game::EGameType::OnlineGame, true, false, true},
        {"ended before birth", false, false, false, EDeathReason::Killed, game::EGameType::OnlineGame, false, true, false},
        {"observed", true, true, false, EDeathReason::OldAge, game::EGameType::OnlineGame, false, false, false},
        {"tutorial", true, false, false, EDeathReason::OldAge, game::EGameType::LocalTutorial, false, false, false},
    };
    for (const auto& c : cases) {
        // The stored values of the previous row must go before the new object is made, or it would
        // start from them.
        prefs().DeleteAll();
        if (stats) engine::GameObject::DestroyImmediate(&stats->gameObject());
        stats = nullptr;
        auto* s = Stats();
        Step();
        Servers()->privateServer = c.privateServer ? std::make_shared<game::PrivateServerInfo>() : nullptr;
        const double before = s->totalSessionTime();
        PlayGame(30, 24.5f, c.reason, c.born, c.observer, c.type);
        // The 30 seconds are checked with a margin of one on either side: a row that records time
        // must gain between 29 and 31.
        EXPECT_EQ(s->totalSessionTime() > before + 29, c.time) << c.what << " " << s->totalSessionTime();
        EXPECT_LT(s->totalSessionTime(), before + 31) << c.what;
        EXPECT_EQ(s->lastNormalFinishTime() != 0, c.time) << c.what;
        EXPECT_EQ(s->totalSessions(), c.counted ? 1 : 0) << c.what;
        EXPECT_EQ(s->recentPublicGames().size(), c.entry ? 1u : 0u) << c.what;
        // The age comes from the termination event and not from the time played, so even the game
        // that ended before birth sets 24.5. Only observed games and the tutorial leave it at 0.
        const bool observedOrTutorial = c.observer || c.type != game::EGameType::OnlineGame;
        EXPECT_EQ(s->longestLivedAge(), observedOrTutorial ? 0.f : 24.5f) << c.what;
        // What counted is stored.
        EXPECT_EQ(prefs().GetInt(GameStatisticsManager::kTotalSessionsTag), s->totalSessions()) << c.what;
        EXPECT_EQ(prefs().HasKey("enteredPublicGame0"), c.entry) << c.what;
    }
}

TEST_F(GameStatisticsTest, StatisticsSurviveARestartAndTheLongestAgeOnlyGrows) {
    Stats();
    Step();
    Servers();
    PlayGame(10, 45, EDeathReason::OldAge);
    // The second game ends at 20, below the stored 45, so the longest age has to stay while the
    // session count and the time go on adding up: 10 + 5 = 15 seconds.
    PlayGame(5, 20, EDeathReason::Hunger);
    EXPECT_EQ(stats->longestLivedAge(), 45);
    EXPECT_EQ(stats->totalSessions(), 2);
    const double total = stats->totalSessionTime();
    EXPECT_NEAR(total, 15, 0.2);
    const auto entries = stats->recentPublicGames();
    const int64_t finished = stats->lastNormalFinishTime();
    // Only the preferences carry over from here on, so whatever the new object reports was read
    // back from them.
    engine::GameObject::DestroyImmediate(&stats->gameObject());
    stats = nullptr;
    auto* again = Stats();
    EXPECT_NEAR(again->totalSessionTime(), total, 1e-9);
    EXPECT_EQ(again->longestLivedAge(), 45);
    EXPECT_EQ(again->totalSessions(), 2);
    EXPECT_EQ(again->lastNormalFinishTime(), finished);
    EXPECT_EQ(again->recentPublicGames(), entries);
}

TEST_F(GameStatisticsTest, EntriesAreStoredAsUtcTicksWithTheKindBits) {
    const int64_t ms = 1700000000123;
    const int64_t stored = GameStatisticsManager::ToStoredDate(ms);
    // A tick is 100 nanoseconds, so a millisecond is 10000 of them, and the added constant moves
    // the start from 1970 to the year 1. Here that gives 638355968001230000 ticks, and bit 62 then
    // marks the value as UTC.
    EXPECT_EQ(stored, (ms * 10000 + 621355968000000000LL) + (int64_t(1) << 62));
    int64_t back = 0;
    ASSERT_TRUE(GameStatisticsManager::FromStoredDate(stored, back));
    EXPECT_EQ(back, ms);
    // The entry of index 3 does not read: passed over, the others move up, and the next write deletes the key of
    // the last index no entry uses.
    for (int i = 0; i < 5; ++i)
        prefs().SetString("enteredPublicGame" + std::to_string(i), std::to_string(GameStatisticsManager::ToStoredDate(ms + i)));
    prefs().SetString("enteredPublicGame3", "soon");
    auto* s = Stats();
    EXPECT_EQ(s->recentPublicGames(), (std::vector<int64_t>{ms, ms + 1, ms + 2, ms + 4}));
    s->WritePublicGamesToPrefs();
    EXPECT_EQ(prefs().GetString("enteredPublicGame3"), std::to_string(GameStatisticsManager::ToStoredDate(ms + 4)));
    EXPECT_FALSE(prefs().HasKey("enteredPublicGame4"));
    // Texts that are no dates are passed over too.
    prefs().SetString("enteredPublicGame0", std::to_string(std::numeric_limits<int64_t>::max()));
    // After the write, keys 0 to 3 held ms, ms + 1, ms + 2 and ms + 4. With the first two spoilt
    // the last two remain. The largest 64-bit number does parse as an integer but is still refused
    // as a date.
    prefs().SetString("enteredPublicGame1", "");
    // Reading replaces the list in memory instead of adding to it, so calling it again on a filled
    // object gives no duplicates.
    s->ReadPublicGamesFromPrefs();
    EXPECT_EQ(s->recentPublicGames(), (std::vector<int64_t>{ms + 2, ms + 4}));
}

// The list holds ten entries, oldest first, and the stored keys follow the same order.
TEST_F(GameStatisticsTest, TheEleventhPublicGameDropsTheOldest) {
    Stats();
    Step();
    Servers();
    std::vector<int64_t> times;
    for (int i = 0; i < 11; ++i) {
        PlayGame(1, 3, EDeathReason::Hunger);
        times.push_back(stats->recentPublicGames().back());
    }
    EXPECT_EQ(stats->recentPublicGames(), std::vector<int64_t>(times.begin() + 1, times.end()));
    // Dropping the oldest moves the rest down by one, so key 0 now holds times[1] and key 9 holds
    // times[10]. No key 10 may be left behind.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(prefs().GetString("enteredPublicGame" + std::to_string(i)),
                  std::to_string(GameStatisticsManager::ToStoredDate(times[i + 1])));
    EXPECT_FALSE(prefs().HasKey("enteredPublicGame10"));
}

TEST_F(GameStatisticsTest, UnreadableStoredNumbersCountAsZero) {
    prefs().SetString(GameStatisticsManager::kTotalSessionTimeTag, "lots");
    // The whole text has to be a number: "12x" reads as 0, not as 12.
    prefs().SetString(GameStatisticsManager::kLastNormalPlayTimeTag, "12x");
    prefs().SetString(GameStatisticsManager::kLastNormalFinishTimeTag, "638000000000000000");
    auto* s = Stats();
    EXPECT_EQ(s->totalSessionTime(), 0);
    EXPECT_EQ(s->lastNormalPlayTime(), 0);
    // This value is handed back exactly as stored, in ticks and without the kind bits used for the
    // public game entries.
    EXPECT_EQ(s->lastNormalFinishTime(), 638000000000000000LL);
    s->setTotalSessionTime(1234.5678901234567);
    // The setter writes at once, with 15 significant digits: four before the point leave eleven
    // after it, and the last is rounded up.
    EXPECT_EQ(prefs().GetString(GameStatisticsManager::kTotalSessionTimeTag), "1234.56789012346");
}

}  // namespace

namespace {

// The play time is written with "." whatever the device's number format, and a text written with a decimal
// comma still reads.
TEST_F(GameStatisticsTest, ThePlayTimeIsStoredInOneNumberFormat) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string restore = previous ? previous : "C";
    // Either locale may be absent on the machine, and the second is tried only if the first fails.
    // With neither, the test still runs in the current format, and the failure message tells which
    // case it was.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    Stats()->setTotalSessionTime(1234.5);
    // The locale belongs to the whole process, so it is put back before anything is checked, or
    // later tests would inherit it.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_EQ(prefs().GetString(GameStatisticsManager::kTotalSessionTimeTag), "1234.5") << (comma ? "comma locale" : "C");
    struct Row {
        const char* stored;
        double read;
    } rows[] = {{"1234.5", 1234.5}, {"12,25", 12.25}, {"1e3", 1000}, {"x", 0}};
    for (const auto& r : rows) {
        prefs().SetString(GameStatisticsManager::kTotalSessionTimeTag, r.stored);
        // The stored text is read when the object is created, so each row needs a new one.
        engine::GameObject::DestroyImmediate(&stats->gameObject());
        stats = nullptr;
        EXPECT_DOUBLE_EQ(Stats()->totalSessionTime(), r.read) << r.stored;
    }
}

}  // namespace
