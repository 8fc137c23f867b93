// The HUD's set-up, modes, waiting panel, apocalypse cover, session notices in the popup, the top message line
// and the settings list, driven through the HUD's handlers and injected pointer input, read from what is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/FrameCounter.h"
#include "core/settings/InGameSettingsUIController.h"
#include "engine/Audio.h"
#include "players/hud/HudFixture.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/TopMessageController.h"
#include "world/SoundDelegationManager.h"

namespace {

using game::GameUIController;
using game::HudNotices;
using game::InGameNotificationController;

// Puts a fresh HUD through one situation per test and reads the outcome from active objects,
// controller state and drawn text. Apart from the test of the static texts, each test builds its
// HUD with MakeHud first, then lets time pass with Step or Seconds between an action and its
// check, because popups, fades and queues move on with frames. A FrameCounter mark ends the
// waiting panel, so tests about ordinary play usually give one right after MakeHud. Expected times
// add up over a test: a check depends on the waits before it.
class HudNoticesTest : public testsupport::HudTest {
protected:
    // Belongs to the HUD in hud, so it can be used only after MakeHud and while that HUD exists.
    InGameNotificationController* popup() { return hud->notices().notificationController(); }
    // Gives an empty string for a missing or hidden popup, so a match with an expected text also
    // proves that the popup is active. It reads the text component, which says nothing about
    // whether the text was drawn.
    std::string PopupText() {
        auto* p = popup();
        if (!p || !p->gameObject().activeInHierarchy() || !p->contentText) return "";
        return p->contentText->text;
    }
    bool PopupDrawn(const std::string& text) { return Drew(text); }
};

TEST_F(HudNoticesTest, TheWaitingPanelStaysUntilTheFirstFrameMark) {
    MakeHud();
    Seconds(5);
    EXPECT_TRUE(Active("WaitingPanel"));
    EXPECT_TRUE(Drew("Connecting to server..."));
    Shot("01-waiting");
    // Five seconds without a mark left the panel up, so the hiding that follows is tied to the
    // mark and not to elapsed time.
    game::FrameCounter::Tick();
    Step();
    EXPECT_FALSE(Active("WaitingPanel")) << "hidden at the end of the frame in which the first mark counted";
    Step();
    Shot("02-playing");
    // An observed-target change shows it again until the next mark.
    hud->ObservedTargetChanged(7);
    // Several frames pass without a new mark, which shows that the earlier mark does not count for
    // the new target.
    Step(5);
    EXPECT_TRUE(Active("WaitingPanel"));
    game::FrameCounter::Tick();
    Step(2);
    EXPECT_FALSE(Active("WaitingPanel"));
}

TEST_F(HudNoticesTest, ModesShowTheirControls) {
    struct Case {
        bool observer, tutorial;
        bool keyboard, toggle, compass;
    };
    // The observer row swaps the keyboard button and compass for the target toggle. The tutorial
    // row expects the same three values as normal play.
    const Case cases[] = {{false, false, true, false, true}, {true, false, false, true, false},
                          {false, true, true, false, true}};
    for (const auto& c : cases) {
        auto* h = MakeHud(c.observer, c.tutorial);
        EXPECT_EQ(Active("KeyboardButton"), c.keyboard) << c.observer << c.tutorial;
        EXPECT_EQ(Active("PickTargetToggle"), c.toggle) << c.observer << c.tutorial;
        EXPECT_EQ(Active("HomeCompass"), c.compass) << c.observer << c.tutorial;
        for (const char* hidden : {"PlayerListButton", "EatButton", "CurseButton", "NameButton", "ApocalypseCover",
                                   "ShowAnimationListButton", "ShowPetCommandsListButton", "BloodySpots"})
            EXPECT_FALSE(Active(hidden)) << hidden;
        for (const char* shown : {"BookButton", "SettingsButton"}) EXPECT_TRUE(Active(shown)) << shown;
        // The text has to be read before the mark, since the mark takes the waiting panel away.
        if (c.observer) {
            EXPECT_TRUE(Drew("Starting Observation..."));
            game::FrameCounter::Tick();
            Step(2);
            Shot("03-observer");
        }
        // The next pass builds another HUD, and the checks go by object name, so this one must be
        // gone by then.
        engine::GameObject::DestroyImmediate(&h->gameObject());
    }
}

TEST_F(HudNoticesTest, ShutdownAndPowerlessTexts) {
    // Minutes are rounded down: 3599 s is 59 full minutes with 59 s left over.
    EXPECT_EQ(HudNotices::SoftShutdownText(3599),
              "This server will shut down for system maintenance in about 59 minutes. No new players may join.");
    // From 3600 s on the sentence leaves the time out altogether.
    EXPECT_EQ(HudNotices::SoftShutdownText(3600),
              "This server will shut down for system maintenance. No new players may join.");
    // 59 s is less than one full minute and is given as 0, not raised to 1.
    EXPECT_EQ(HudNotices::PowerlessText(true, 59),
              "All premium players have left and the server will shut down in about 0 minutes.");
    // When the first argument is false, the seconds do not appear in the text.
    EXPECT_EQ(HudNotices::PowerlessText(false, 500),
              "Server shutdown aborted, at least one premium user has returned to the server.");
}

TEST_F(HudNoticesTest, QueuedNoticesAreCutShortOnceTheirMinimumHasPassed) {
    MakeHud();
    game::FrameCounter::Tick();
    // The two numbers are the minimum and maximum seconds on screen. All three notices arrive in
    // the same frame, so two are waiting from the start.
    hud->notices().NotificationReceived("first", "en", 5, 10);
    hud->notices().NotificationReceived("second", "en", 5, 10);
    hud->notices().NotificationReceived("third", "en", 5, 10);
    Seconds(0.5);
    EXPECT_EQ(PopupText(), "first");
    EXPECT_TRUE(Drew("first"));
    Shot("04-notice");
    // 0.5 + 4.3 = 4.8 s in total, just short of the 5 s minimum; the next wait brings it to 6.3 s.
    Seconds(4.3);
    EXPECT_EQ(PopupText(), "first") << "shown for its minimum";
    Seconds(1.5);
    EXPECT_EQ(PopupText(), "second") << "cut at 5 s because the next one waits";
    Seconds(5.2);
    EXPECT_EQ(PopupText(), "third");
    // The third notice was up by 11.5 s and is still expected at 19.5 s. That is well past its
    // minimum, but nothing waits behind it.
    Seconds(8);
    EXPECT_EQ(PopupText(), "third") << "the last one stays for its maximum";
    // At 22.5 s at least 11 s have passed since the third notice came up, more than its maximum of
    // 10.
    Seconds(3);
    EXPECT_FALSE(popup()->gameObject().activeInHierarchy()) << "the queue is empty: the popup goes";
}

TEST_F(HudNoticesTest, ALongNoticeHasACloseButtonThatEndsIt) {
    MakeHud();
    game::FrameCounter::Tick();
    // The minimum of 600 s is exactly the limit for the button. It also means that time alone
    // cannot end the notice within this test.
    hud->notices().NotificationReceived("long", "en", 600, 3600);
    Seconds(0.7);
    auto* close = popup()->closeButton.get();
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->gameObject().activeInHierarchy());
    Shot("05-notice-close");
    Click(&close->gameObject());
    Seconds(0.7);
    EXPECT_FALSE(popup()->gameObject().activeInHierarchy());

    // The same popup has just shown its button for the long notice, so this also checks that the
    // button is switched off again.
    hud->notices().NotificationReceived("short", "en", 5, 10);
    Seconds(0.7);
    EXPECT_FALSE(popup()->closeButton->gameObject().activeInHierarchy()) << "no close button under 600 s";
}

TEST_F(HudNoticesTest, EmptyAndZeroTimeNotices) {
    MakeHud();
    // The times are the ordinary 5 and 10 s, so it is the missing text that gets the notice
    // dropped.
    hud->notices().NotificationReceived("", "en", 5, 10);
    Step();
    EXPECT_FALSE(popup()->isPlaying()) << "an empty message is dropped without sliding in";
    Step(3);
    EXPECT_FALSE(popup()->gameObject().activeInHierarchy());
    // Zero seconds does not mean dropped: the notice still comes up for a frame before it leaves.
    hud->notices().NotificationReceived("gone at once", "en", 0, 0);
    Step();
    EXPECT_TRUE(popup()->isPlaying());
    EXPECT_EQ(PopupText(), "gone at once");
    Step();
    // The animator's flag is read instead of the active state, because the slide out has only just
    // begun and the popup object may still be active.
    auto* anim = popup()->GetComponent<engine::Animator>();
    ASSERT_TRUE(anim);
    EXPECT_FALSE(anim->GetBool("play")) << "sliding out on the next frame";
}

TEST_F(HudNoticesTest, TheTextSizeFollowsTheLanguage) {
    MakeHud();
    auto* p = popup();
    struct Case {
        const char* language;
        float spacing;
        int maxSize;
    };
    // Japanese and Chinese get the larger maximum size of 80, Russian and Portuguese the tighter
    // line spacing of 0.8. No language here changes both.
    const Case cases[] = {{"ja", 1, 80}, {"en", 1, 60}, {"ru", 0.8f, 60}, {"pt", 0.8f, 60}, {"zh", 1, 80}, {"", 1, 60}};
    for (const auto& c : cases) {
        p->AdjustSize(c.language);
        EXPECT_FLOAT_EQ(p->contentText->lineSpacing, c.spacing) << c.language;
        EXPECT_EQ(p->contentText->resizeTextMaxSize, c.maxSize) << c.language;
    }
    // The last row of the table left the size at 60, so the 80 read below must have been set by
    // the notice's own language.
    hud->notices().NotificationReceived("\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE5\xB0\x86\xE5\x85\xB3\xE9\x97\xAD", "zh", 5, 10);
    Seconds(0.7);
    EXPECT_EQ(p->contentText->resizeTextMaxSize, 80);
    Shot("06-notice-zh");
}

TEST_F(HudNoticesTest, ASoundPlaysOnlyForAFiniteSoundPosition) {
    auto* sounds = engine::GameObject::Create("Sounds");
    engine::GameObject::Create("Source", sounds)->AddComponent<engine::AudioSource>();
    sounds->AddComponent<game::SoundDelegationManager>();
    MakeHud();
    auto* p = popup();
    ASSERT_TRUE(p->soundEnabled());
    // The list of played sounds is reached through a shared AudioSystem, so the test counts from
    // this baseline and not from zero.
    const size_t before = engine::AudioSystem::Get().played().size();
    // All three messages have zero display time, so the queue gets through them within the 3 s
    // wait. Only the last has a finite position, hence exactly one new sound.
    p->EnqueueMessage("silent", "en", 0, 0, InGameNotificationController::kNoSound);
    const float inf = InGameNotificationController::kInf;
    p->EnqueueMessage("silent too", "en", 0, 0, {-inf, -inf, -inf});
    p->EnqueueMessage("heard", "en", 0, 0, {3, 4, 0});
    Seconds(3);
    ASSERT_EQ(engine::AudioSystem::Get().played().size(), before + 1);
    EXPECT_EQ(engine::AudioSystem::Get().played().back().clip, "Sounds/create");
    p->SetSoundEnabled(false);
    // The position is the one that was heard above, so only the switch can explain the unchanged
    // count.
    p->EnqueueMessage("muted", "en", 0, 0, {3, 4, 0});
    Seconds(1);
    EXPECT_EQ(engine::AudioSystem::Get().played().size(), before + 1);
}

TEST_F(HudNoticesTest, ShutdownNoticesUseTheFirstLanguageAndFiveToTenSeconds) {
    MakeHud();
    hud->notices().ServerSoftShutdownReceived(3599);
    // Queued behind the first notice, this one comes up once that has had its 5 s; the check is
    // made at 5.7 s.
    hud->notices().ServerPowerlessModeUpdated(true, 120);
    Seconds(0.5);
    EXPECT_EQ(PopupText(), HudNotices::SoftShutdownText(3599));
    Seconds(5.2);
    EXPECT_EQ(PopupText(), HudNotices::PowerlessText(true, 120));
}

TEST_F(HudNoticesTest, TheApocalypseFadesInOnceOverSixSeconds) {
    MakeHud();
    game::FrameCounter::Tick();
    hud->notices().ApocalypseTriggered();
    Seconds(3);
    auto* cover = Find("ApocalypseCover");
    ASSERT_TRUE(cover && cover->activeInHierarchy());
    auto* img = cover->GetComponent<engine::ui::Image>();
    // 3 of 6 s gives an alpha of 0.5. The tolerance of 0.02 corresponds to 0.12 s of the fade.
    EXPECT_NEAR(img->color.a, 0.5f, 0.02f);
    hud->notices().ApocalypseTriggered();  // no second fade
    Step();
    EXPECT_NEAR(img->color.a, 0.5f, 0.02f);
    // This passes 6 s counted from the first trigger. A fade restarted by the second trigger would
    // only be at about 0.52 here.
    Seconds(3.1);
    EXPECT_FLOAT_EQ(img->color.a, 1);
    Shot("07-apocalypse");
}

TEST_F(HudNoticesTest, ATimedMessageComesBeforeThePermanentOne) {
    MakeHud(true);
    game::FrameCounter::Tick();
    auto* top = hud->notices().topMessages();
    hud->observerControls().OnObserveTargetPicked(false);
    hud->observerControls().OnObserveTargetPicked(false);
    // No frame has run yet, so the second call met the first message while it was still waiting in
    // the queue.
    EXPECT_EQ(top->timedMsgQueueCount(), 1u) << "queued once";
    Seconds(0.2);
    hud->observerControls().OnObserveTargetPicked(false);
    // The count is still 1 while the message shows, so a message stays in the queue until it has
    // finished.
    EXPECT_EQ(top->timedMsgQueueCount(), 1u) << "not again while it shows";
    // Switching the toggle on asks for the permanent message while the timed one is still up,
    // which sets the two against each other.
    Click(Find("PickTargetToggle"));
    EXPECT_TRUE(Find("PickTargetToggle")->GetComponent<engine::ui::Toggle>()->isOn());
    Seconds(0.35);
    EXPECT_TRUE(Drew("No other player nearby"));
    Shot("08-top-timed");
    Seconds(2.5);
    EXPECT_TRUE(Drew("Tap on screen to select a different player")) << "after the timed one has faded out";
    Shot("09-top-permanent");
    // The second click switches the toggle off, and the permanent message leaves with it; the
    // second of waiting gives it time to go.
    Click(Find("PickTargetToggle"));
    Seconds(1);
    EXPECT_FALSE(Active("TopMessage"));
}

TEST_F(HudNoticesTest, TheSettingsListOffersQuitOnlyWhereAllowed) {
    struct Case {
        bool observer, privateServer, quit;
    };
    // Quit is offered on a private server or to an observer; the first row, a player on a public
    // server, has neither.
    for (const auto& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        auto* h = MakeHud(c.observer, false, c.privateServer);
        game::FrameCounter::Tick();
        Step(2);
        Click(Find("SettingsButton"));
        auto* settings = h->gameObject().GetComponentInChildren<game::InGameSettingsUIController>(true);
        engine::GameObject* list = settings ? &settings->gameObject() : nullptr;
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->activeInHierarchy());
        auto* quit = list->FindDescendant("Quit");
        EXPECT_EQ(quit->activeInHierarchy(), c.quit);
        if (c.quit) {
            Step();
            Shot("10-settings");
            Click(quit);
            EXPECT_EQ(quits, 1);
            // The counter outlives this pass, and the next row that quits expects to find 1 again.
            quits = 0;
        } else {
            Click(list->FindDescendant("Close"));
            EXPECT_FALSE(list->activeInHierarchy());
        }
        engine::GameObject::DestroyImmediate(&h->gameObject());
    }
}

}  // namespace
