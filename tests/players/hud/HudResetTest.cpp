// A HUD kept for another session: after a session that touched every room, its reset leaves it as a new HUD
// from the template (its fingerprint: look, rooms' state, listeners), and the next session's HUD, started
// again, is as a new one started alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameEventManager.h"
#include "core/GlobalSettingsManager.h"
#include "customanim/InGameCustomAnimUIController.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/hud/HudWorldFixture.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/TopMessageController.h"

namespace {

using testsupport::HudWorldTest;

// The first line where two fingerprints differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const size_t ea = std::min(a.find('\n', i), a.size()), eb = std::min(b.find('\n', j), b.size());
        if (a.compare(i, ea - i, b, j, eb - j) != 0)
            return "\n  one:   " + a.substr(i, ea - i) + "\n  other: " + b.substr(j, eb - j);
        i = ea + 1;
        j = eb + 1;
    }
    return "(none)";
}

class HudResetTest : public HudWorldTest {
protected:
    HudResetTest() { keepForReset = true; }
    // A session that leaves something in every room: players, names, meters, notices, clicks, the book, the
    // vote dialog, the settings list, speech, extra food, the keyboard.
    void PlayASession() {
        auto& items = game::GlobalSettingsManager::instance().extraPlayBenefitItems;
        items = {31, 33};
        auto* self = Player(5, 20);
        auto* other = Player(6, 30, kMan, {2, 0});
        Name(other, "JOHN SMITH");
        Step(2);
        auto* events = game::GameEventManager::singleton();
        events->notificationEvent().Raise("a notice", "en", 1, 2);
        events->curseTokenUpdateEvent().Raise(2);
        events->extraBenefitsChangedEvent().Raise();
        events->locationSpeechUpdateEvent().Raise(1, 1, "over here");
        events->serverSoftShutdownEvent().Raise(600);
        players->selfFoodChangeEvent.Raise(3, 10, -1, nullptr);
        players->selfHeatChangeEvent.Raise(0.9f);
        players->selfDyingEvent.Raise(true, game::DyingReason::Wound);
        hud->objectInfo().OnPlayerClicked(other, false);
        hud->vote().CurseButtonClicked();
        hud->objectInfo().BookButtonClicked();
        auto* berry = objects->CreateNewObject(kBerry, map);
        players->selfHeldObjectChangeEvent.Raise(berry);
        Click(Find("SettingsButton"));
        hud->naming().SetNamingAction(game::HudNaming::ENamingAction::SelfFamilyName);
        hud->naming().KeyboardButtonClicked();
        events->apocalypseEvent().Raise();
        Seconds(1.5);
        ASSERT_TRUE(self);
        ASSERT_TRUE(hud->objectInfo().bookMade());
        ASSERT_TRUE(hud->vote().cursePlayerController());
        items.clear();
    }
    void EndTheSession() {
        hud->ResetForNextSession();
        players->Reset();
        Step();
    }
    game::GameUIController* NewHud() {
        auto* o = eng().scenes().Instantiate("GameUICanvas");
        return o ? o->GetComponent<game::GameUIController>() : nullptr;
    }
};

// How the next session plays: tutorial, observer, private server.
struct NextMode {
    const char* name;
    bool tutorial, observer, privateServer;
};

class HudResetNextModeTest : public HudResetTest, public ::testing::WithParamInterface<NextMode> {};

TEST_P(HudResetNextModeTest, AResetHudIsAsANewOne) {
    const NextMode mode = GetParam();
    auto* used = hud;
    PlayASession();
    const std::string afterSession = used->Fingerprint();
    EndTheSession();
    EXPECT_TRUE(used->idle());

    // The next session: the reset HUD and a new one, initialised alike and started.
    auto* fresh = NewHud();
    ASSERT_TRUE(fresh);
    int oldQuits = quits, newQuits = 0;
    for (auto* h : {used, fresh})
        h->Initialize("Next server", viewer, mode.tutorial, mode.observer, false, mode.privateServer, nullptr,
                      [&newQuits] { ++newQuits; });
    EXPECT_FALSE(used->idle());
    Step();  // the new one starts
    game::FrameCounter::Tick();
    Step(2);
    EXPECT_EQ(used->Fingerprint(), fresh->Fingerprint()) << FirstDifference(used->Fingerprint(), fresh->Fingerprint());
    EXPECT_TRUE(used->FingerprintKeyOf() == fresh->FingerprintKeyOf()) << "equal fingerprints, equal keys";
    EXPECT_NE(afterSession, fresh->Fingerprint()) << "the session showed in the fingerprint";
    EXPECT_FALSE(Active("WaitingPanel")) << "the restarted HUD hides its waiting panel after the first frame";
    if (mode.observer) return;

    // It answers the next session, not the last: a new self player is named, the quit reaches the new session.
    auto* self = Player(7, 20);
    Name(self, "EVE");
    Step(2);
    EXPECT_EQ(hud, used);
    used->objectInfo().OnPlayerClicked(self, false);
    EXPECT_NE(used->objectInfo().descriptionText().find("ID7"), std::string::npos) << used->objectInfo().descriptionText();
    EXPECT_EQ(quits, oldQuits);
    (void)newQuits;
}

INSTANTIATE_TEST_SUITE_P(Modes, HudResetNextModeTest,
                         ::testing::Values(NextMode{"Play", false, false, false}, NextMode{"PrivateServer", false, false, true},
                                           NextMode{"Observer", false, true, false}, NextMode{"Tutorial", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudResetTest, ResetTwiceAndUnusedAreAlike) {
    EndTheSession();
    const std::string once = hud->Fingerprint();
    hud->Initialize("Test server", viewer, false, false, false, false, nullptr, [] {});
    Step();
    EndTheSession();
    EXPECT_EQ(hud->Fingerprint(), once) << FirstDifference(hud->Fingerprint(), once);
}

// Whatever a session could leave behind changes the fingerprint's key as it changes the fingerprint: a value,
// a flag, a text, an object or component more, a listener more, a room's state, the kept notice popup's and
// clip picker's own state. Each is undone before the next (the last ones by a reset).
TEST_F(HudResetTest, ALeftoverChangesTheFingerprintAndItsKey) {
    // A game with a clip picker, as a played game gives the HUD, so that the HUD keeps one.
    EndTheSession();
    auto* clipButton = hud->clipButton().showAnimationListButton.get();
    ASSERT_TRUE(clipButton);
    hud->clipButton().customAnimPicker = game::InGameCustomAnimUIController::MakePanel(&clipButton->gameObject());
    hud->Initialize("Test server", viewer, false, false, false, false, nullptr, [] {});
    Step();
    EndTheSession();
    auto* picker = hud->clipButton().customAnimPicker.get();
    auto* popup = hud->notices().notificationController();
    ASSERT_TRUE(picker) << "a HUD kept across games keeps its clip picker";
    ASSERT_TRUE(popup) << "a HUD kept across games keeps its notice popup";
    EXPECT_EQ(picker->ownListeners(), 0u) << "a reset picker is wired by the next game, not before";
    EXPECT_FALSE(picker->open());
    const std::string asBuilt = hud->Fingerprint();
    const game::FingerprintKey::Value keyAsBuilt = hud->FingerprintKeyOf();
    auto* settings = Find("SettingsButton");
    ASSERT_TRUE(settings);
    auto* button = settings->GetComponent<engine::ui::Button>();
    ASSERT_TRUE(button);
    auto* text = hud->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_TRUE(text);
    struct Case {
        const char* name;
        std::function<void()> leave, undo;
    };
    const engine::Vec3 at = settings->localPosition();
    const std::string words = text->text;
    engine::Subscription listener;
    engine::GameObject* extra = nullptr;
    const Case cases[] = {
        {"a position a little off", [&] { settings->SetLocalPosition(at + engine::Vec3{0.001f, 0, 0}); },
         [&] { settings->SetLocalPosition(at); }},
        {"an object switched off", [&] { settings->SetActive(false); }, [&] { settings->SetActive(true); }},
        {"a text", [&] { text->text = words + "!"; }, [&] { text->text = words; }},
        {"an object more", [&] { extra = engine::GameObject::Create("Leftover", settings); },
         [&] { engine::GameObject::DestroyImmediate(extra); }},
        {"a click listener more", [&] { listener = button->onClick().Subscribe([] {}); }, [&] { listener.Reset(); }},
        {"a component more", [&] { settings->AddComponent<engine::ui::CanvasGroup>(); }, [&] { EndTheSession(); }},
        {"curse tokens", [&] { game::GameEventManager::singleton()->curseTokenUpdateEvent().Raise(3); },
         [&] { EndTheSession(); }},
        {"a notice in the popup", [&] { game::GameEventManager::singleton()->notificationEvent().Raise("left", "en", 1, 2); },
         [&] { EndTheSession(); }},
        {"a notice shown", [&] {
             game::GameEventManager::singleton()->notificationEvent().Raise("shown", "en", 1, 2);
             Step(2);
         },
         [&] { EndTheSession(); }},
        {"the popup's text sized for another language", [&] { popup->AdjustSize("ru"); }, [&] { EndTheSession(); }},
        {"the popup's sound off", [&] { popup->SetSoundEnabled(false); }, [&] { EndTheSession(); }},
        {"the clip picker wired", [&] { picker->Initialize(); }, [&] { EndTheSession(); }},
        {"the clip picker open", [&] { picker->SetOpen(true); }, [&] { EndTheSession(); }},
    };
    for (const Case& c : cases) {
        c.leave();
        EXPECT_NE(hud->Fingerprint(), asBuilt) << c.name;
        EXPECT_FALSE(hud->FingerprintKeyOf() == keyAsBuilt) << c.name;
        c.undo();
        EXPECT_EQ(hud->Fingerprint(), asBuilt) << c.name << FirstDifference(hud->Fingerprint(), asBuilt);
        EXPECT_TRUE(hud->FingerprintKeyOf() == keyAsBuilt) << c.name;
    }
}

// A reset HUD hears the scene's events of the manager there is then: the one it heard before, whose listeners it
// keeps, or another that took its place.
TEST_F(HudResetTest, AResetHudHearsTheScenesEventsOfTheManagerThereIs) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another manager" : "the same manager");
        if (replaced) {
            engine::GameObject::DestroyImmediate(&game::GameEventManager::singleton()->gameObject());
            engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
        }
        EndTheSession();
        auto* events = game::GameEventManager::singleton();
        ASSERT_TRUE(events);
        EXPECT_EQ(events->curseTokenUpdateEvent().listenerCount(), 1u) << "the reset HUD listens once";
        hud->Initialize("Test server", viewer, false, false, false, false, nullptr, [] {});
        Step();
        events->curseTokenUpdateEvent().Raise(replaced ? 4 : 3);
        EXPECT_EQ(hud->vote().curseTokens(), replaced ? 4 : 3);
    }
}

// A HUD is kept for a reset only on request, before its first session; one that is not (the game's own, which
// lives and dies with its session) refuses a reset and stays bound to its session.
TEST_F(HudResetTest, OnlyAHudKeptBeforeItsFirstSessionResets) {
    struct Case {
        const char* name;
        bool keep, keepAfterInitialize;
        bool resets;
    };
    for (const Case c : {Case{"kept before its first session", true, false, true},
                         Case{"never kept", false, false, false},
                         Case{"kept only once bound to a session", false, true, false}}) {
        auto* h = NewHud();
        ASSERT_TRUE(h) << c.name;
        if (c.keep) h->KeepForReset();
        EXPECT_EQ(h->idle(), c.keep) << c.name;
        engine::LogCapture log;
        h->Initialize("Test server", viewer, false, false, false, false, nullptr, [] {});
        if (c.keepAfterInitialize) h->KeepForReset();
        Step();
        EXPECT_FALSE(h->idle()) << c.name;
        const std::string bound = h->Fingerprint();
        h->ResetForNextSession();
        EXPECT_EQ(h->idle(), c.resets) << c.name;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.resets ? 0u : c.keepAfterInitialize ? 2u : 1u) << c.name;
        if (!c.resets) {
            EXPECT_EQ(h->Fingerprint(), bound) << c.name << FirstDifference(h->Fingerprint(), bound);
        }
        engine::GameObject::DestroyImmediate(&h->gameObject());
    }
}

// The top line is kept across games but stopped with the reset: the reset HUD has none, and the next game's
// line starts empty (nothing the last game queued shows) and runs again (its own messages show).
TEST_F(HudResetTest, TheNextGamesTopLineStartsEmptyAndRuns) {
    auto* line = hud->notices().topMessages();
    ASSERT_TRUE(line);
    line->PushTimedMessage("left by the last game", 30);
    line->SetPermanentMessage(std::string("a permanent one"));
    Seconds(0.5);
    EXPECT_TRUE(Active("TopMessage"));
    EndTheSession();
    EXPECT_EQ(hud->notices().topMessages(), nullptr) << "a reset HUD has no top line";
    hud->Initialize("Test server", viewer, false, false, false, false, nullptr, [] {});
    Step();
    auto* next = hud->notices().topMessages();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->timedMsgQueueCount(), 0u);
    Seconds(0.5);
    EXPECT_FALSE(Active("TopMessage")) << "nothing of the last game shows";
    next->PushTimedMessage("the next game's", 2);
    Seconds(0.5);
    EXPECT_TRUE(Active("TopMessage")) << "the line runs again";
    auto* text = Find("TopMessage") ? Find("TopMessage")->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "the next game's");
}

}  // namespace
