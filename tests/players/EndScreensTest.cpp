/*
 * Checks the screens shown after a life ends or a connection is refused. Both take their data from
 * process-wide info objects, so a test fills those first and then loads the scene or asks for the
 * reason text directly. Leaving a screen is seen as a load of the lobby scene, which is replaced
 * by a counter here. The last test follows the same path to see when a finished game arms the
 * rating prompt.
 */
#include "players/EndScreens.h"

#include <gtest/gtest.h>

#include "core/GlobalSettingsManager.h"
#include "session/ProcessWideState.h"
#include "players/PlayerDeathInfoManager.h"
#include "support/UiFixture.h"

using namespace game;

namespace {

class EndScreensTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The info objects outlive a single test, so they are reset before and after each one;
        // otherwise a reason or observer flag would leak into the next.
        ResetProcessWideState();
        eng().scenes().Register("death", BuildDeathScene);
        eng().scenes().Register("rejected", BuildRejectedScene);
        eng().scenes().Register("lobby", [this](engine::Scene&) { ++lobbyLoads; });
    }
    void TearDown() override {
        ResetProcessWideState();
        UiTest::TearDown();
    }
    // Compares whole drawn texts, so a part of a longer label does not match.
    bool Shows(const std::string& text) {
        auto t = DrawnTexts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Takes whichever button the search finds, so it suits screens with a single button.
    void ClickOk() {
        auto* b = eng().FindObjectOfType<engine::ui::Button>();
        ASSERT_TRUE(b);
        Click(&b->gameObject());
    }
    int lobbyLoads = 0;
};

TEST_F(EndScreensTest, DeathReasonTexts) {
    auto& r = PlayerDeathInfoManager::instance();
    struct Row {
        EDeathReason reason;
        std::string text;
    } rows[] = {
        {EDeathReason::Unknown, "Unknown"},          {EDeathReason::BabySuicide, "Unknown"},
        {static_cast<EDeathReason>(99), "Unknown"},  {EDeathReason::NursingHunger, "Nursing hunger"},
        {EDeathReason::Hunger, "Starvation"},        {EDeathReason::OldAge, "Old age"},
        {EDeathReason::Disconnected, "Connection lost"}, {EDeathReason::ServerShutdown, "Server Shutdown"},
        {EDeathReason::Apocalypse, "The Apocalypse"}, {EDeathReason::NobodyAvailable, "No Players"},
        {EDeathReason::TargetUnavailable, "Player Died"}, {EDeathReason::CursedGlobal, "Banishment"},
        {EDeathReason::CursedLocal, "Banishment"},   {EDeathReason::Killed, "Killed by Unknown"},
    };
    for (auto& row : rows) {
        r.deathReason = row.reason;
        // With no killer description, Killed falls back to "Killed by Unknown".
        r.killerRawDescription.reset();
        EXPECT_EQ(DeathUIController::ReasonText(), row.text) << int(row.reason);
    }
    r.deathReason = EDeathReason::Succumbed;
    // The text is cut at the "#", so only "Wolf" reaches the screen.
    r.killerRawDescription = "Wolf# bites";
    EXPECT_EQ(DeathUIController::ReasonText(), "Killed by Wolf");
}

TEST_F(EndScreensTest, RejectionReasonTexts) {
    auto& r = PlayerRejectionInfoManager::instance();
    // The code matters only for SocketException: 10060 has its own text and other codes are
    // printed as numbers, negative ones too. For UnknownException the -199 is not shown.
    struct Row {
        ERejectionReason reason;
        int code;
        std::string text;
    } rows[] = {
        {ERejectionReason::Shutdown, 0, "Server Shutdown"},
        {ERejectionReason::ServerFull, 0, "Server Full"},
        {ERejectionReason::ServerBusy, 0, "Data Backup in Progress\nTry Again Later"},
        {ERejectionReason::SocketException, 10060, "Connection timed out"},
        {ERejectionReason::SocketException, 10061, "Socket error: 10061"},
        {ERejectionReason::SocketException, -1, "Socket error: -1"},
        {ERejectionReason::UnknownException, -199, "Unknown error"},
        {ERejectionReason::InvalidTicket, 0, "Invalid Ticket"},
        {ERejectionReason::MissingTicket, 0, "Ticket Required"},
        {ERejectionReason::VersionMismatch, 0, "Version Mismatch"},
        {ERejectionReason::LoginCodeMismatch, 0, "Invitation Recalled"},
        {ERejectionReason::VerificationFailure, 0, "Internal error"},
        {ERejectionReason::Banned, 0, "You are currently banned"},
        {ERejectionReason::GuestsFull, 0, "Too many guest players"},
        {ERejectionReason::None, 0, ""},
    };
    for (auto& row : rows) {
        r.rejectionReason = row.reason;
        r.exceptionCode = row.code;
        EXPECT_EQ(RejectionUIController::ReasonText(), row.text) << int(row.reason);
    }
}

TEST_F(EndScreensTest, DeathScreenShowsAgeAndScoreAndOkWorksAfterOneSecond) {
    auto& r = PlayerDeathInfoManager::instance();
    // The age is cut to whole years, not rounded, so 59.97 shows as 59.
    r.deathAge = 59.97f;
    r.deathReason = EDeathReason::OldAge;
    eng().scenes().LoadSceneNow("death");
    Step();
    EXPECT_TRUE(Shows("59\xC2\xA0years"));  // the number and its unit never break apart
    EXPECT_TRUE(Shows("Old age"));
    EXPECT_TRUE(Shows("Life Score:"));
    EXPECT_TRUE(Shows("You Died"));
    // This click comes one step after loading and must do nothing. After 60 more steps, one
    // second, the same click loads the lobby.
    ClickOk();
    Step();
    EXPECT_EQ(lobbyLoads, 0);
    Step(60);
    ClickOk();
    Step();
    EXPECT_EQ(lobbyLoads, 1);
}

TEST_F(EndScreensTest, ObserverDeathScreenHidesAgeAndScore) {
    auto& r = PlayerDeathInfoManager::instance();
    r.observerMode = true;
    r.deathReason = EDeathReason::TargetUnavailable;
    eng().scenes().LoadSceneNow("death");
    Step();
    EXPECT_TRUE(Shows("Ending Observation"));
    EXPECT_TRUE(Shows("Player Died"));
    EXPECT_FALSE(Shows("Life Score:"));
    EXPECT_FALSE(Shows("Age:"));
}

TEST_F(EndScreensTest, AManualQuitGoesStraightOn) {
    PlayerDeathInfoManager::instance().deathReason = EDeathReason::ManuallyQuit;
    eng().scenes().LoadSceneNow("death");
    // No click is made: the screen moves on by itself, within two steps and without the one-second
    // wait.
    Step(2);
    EXPECT_EQ(lobbyLoads, 1);
}

TEST_F(EndScreensTest, RejectionScreenForAnObserver) {
    auto& r = PlayerRejectionInfoManager::instance();
    r.observerMode = true;
    r.rejectionReason = ERejectionReason::ServerFull;
    eng().scenes().LoadSceneNow("rejected");
    Step();
    EXPECT_TRUE(Shows("Unsuccessful"));
    EXPECT_TRUE(Shows("Server Full"));
    Step(61);
    ClickOk();
    Step();
    EXPECT_EQ(lobbyLoads, 1);
}

}  // namespace

#include "core/services/RatePrompt.h"

namespace {

// Arming needs at least 900 seconds, a game outside the tutorial and a stored rating address. The
// limit itself counts: 899.9 does not arm and 900 does.
TEST_F(EndScreensTest, LeavingALongGameArmsTheRatePromptOnce) {
    auto& prefs = static_cast<engine::Preferences&>(eng().prefs());
    struct Row {
        float seconds;
        bool tutorial;
        bool address;
        EDeathReason reason;
        bool armed;
    } rows[] = {
        {899.9f, false, true, EDeathReason::Hunger, false},
        {900.f, false, true, EDeathReason::Hunger, true},
        {5000.f, true, true, EDeathReason::Hunger, false},
        {5000.f, false, false, EDeathReason::Hunger, false},
        {901.f, false, true, EDeathReason::ManuallyQuit, true},
    };
    for (auto& row : rows) {
        // The armed mark is kept in the preferences, so a row that arms it would make the
        // following ones look armed too.
        prefs.DeleteKey(RatePrompt::kArmedTag);
        prefs.SetString("RatingAddress.official", row.address ? "https://rate.example/app" : "");
        auto& r = PlayerDeathInfoManager::instance();
        r.sessionTime = row.seconds;
        r.tutorialMode = row.tutorial;
        r.deathReason = row.reason;
        eng().scenes().LoadSceneNow("death");
        // Long enough for the OK button to start working, so the click below is accepted.
        Step(62);
        // A manual quit has already left the screen without a click.
        if (row.reason != EDeathReason::ManuallyQuit) ClickOk();
        Step();
        EXPECT_EQ(RatePrompt::armed(), row.armed) << row.seconds;
    }
    // Relies on the last row having armed the prompt. Taking it uses it up, so the second call
    // gives false.
    EXPECT_TRUE(RatePrompt::TakeShowOnce());
    EXPECT_FALSE(RatePrompt::TakeShowOnce());
}

}  // namespace
