// The keyboard stand-in, alerts, toasts and the open-address stand-in, driven like a user would.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Localization.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Fixture for driving the overlay widgets by name. Tests click what FindByName returns, then check
// statuses, callbacks and what was drawn.
class DialogsTest : public testsupport::UiTest {
protected:
    // Searches the overlay of order 31000 before 32000, so a name present in both resolves to the
    // first. An overlay that does not exist is skipped, and null means neither holds the name.
    GameObject* FindByName(const std::string& name) {
        for (auto* o : {OverlayRootOf(31000), OverlayRootOf(32000)})
            if (o)
                if (auto* f = o->FindDescendant(name)) return f;
        return nullptr;
    }
    // Matches the root's text name, "Overlay 31000" for instance, so these tests depend on how
    // overlay roots are named. The pointer is borrowed from the persistent scene.
    GameObject* OverlayRootOf(int order) {
        for (auto& r : eng().scenes().persistentScene().roots())
            if (r->name() == "Overlay " + std::to_string(order)) return r.get();
        return nullptr;
    }
};

TEST_F(DialogsTest, KeyboardTakesTypedTextAndEndsWithEachStatus) {
    struct Case {
        std::function<void()> finish;
        TouchScreenKeyboard::Status status;
        std::string text;
    };
    // Two ways to reach each status: a key or button finishes, a key or button cancels, and a
    // click elsewhere or the loss of window focus gives LostFocus. The typed text must survive all
    // of them, cancelling included.
    std::vector<Case> cases = {
        {[this] { Key(engine::Key::Return); }, TouchScreenKeyboard::Status::Done, "Ab中文字"},
        {[this] { Click(FindByName("Done")); }, TouchScreenKeyboard::Status::Done, "Ab中文字"},
        {[this] { Click(FindByName("Cancel")); }, TouchScreenKeyboard::Status::Canceled, "Ab中文字"},
        {[this] { Key(engine::Key::Escape); }, TouchScreenKeyboard::Status::Canceled, "Ab中文字"},
        {[this] { Click(Vec2{320, 40}); }, TouchScreenKeyboard::Status::LostFocus, "Ab中文字"},
        {[this] {
             // The event is injected directly, so a frame is run here before the status is
             // checked.
             input().Inject(InputEvent{InputEvent::Kind::FocusLost});
             Step();
         },
         TouchScreenKeyboard::Status::LostFocus, "Ab中文字"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TouchScreenKeyboard::Options o;
        o.placeholder = "Up to 5 characters this time";
        o.characterLimit = 5;
        auto k = TouchScreenKeyboard::Open("", o);
        Step();
        EXPECT_TRUE(k->active());
        EXPECT_TRUE(k->visible());
        EXPECT_TRUE(input().textInputActive());
        // The placeholder is drawn in full although it is longer than the limit, which applies to
        // typed text only.
        EXPECT_TRUE(Drew("Up to 5 characters this time")) << i;
        Type("Ab");
        // Two characters are in already, so of these four only three fit: 2 + 3 = 5 and the last
        // is dropped. The limit counts characters, not bytes; the kept text is 11 bytes in UTF-8.
        Type("中文字符");
        EXPECT_EQ(k->text, "Ab中文字") << i;
        EXPECT_TRUE(Drew("Ab中文字")) << i;
        cases[i].finish();
        EXPECT_EQ(k->status(), cases[i].status) << i;
        EXPECT_FALSE(k->active());
        EXPECT_EQ(k->text, cases[i].text);
        EXPECT_FALSE(input().textInputActive());
        // Status and text input change at once, but the drawing is checked only after another
        // frame.
        Step();
        EXPECT_FALSE(Drew("Ab中文字")) << i;
        EXPECT_EQ(TouchScreenKeyboard::Current(), nullptr);
    }
}

TEST_F(DialogsTest, OpeningASecondKeyboardEndsTheFirstAndBackspaceEdits) {
    auto first = TouchScreenKeyboard::Open("hello");
    // No frame runs between the two calls, so Open itself must end the first keyboard.
    auto second = TouchScreenKeyboard::Open("名字");
    EXPECT_EQ(first->status(), TouchScreenKeyboard::Status::LostFocus);
    EXPECT_EQ(TouchScreenKeyboard::Current(), second);
    Step();
    // Backspace removes one whole character, not one byte of its UTF-8 form.
    Key(engine::Key::Backspace);
    EXPECT_EQ(second->text, "名");
    second->SetActive(false);
    EXPECT_EQ(second->status(), TouchScreenKeyboard::Status::LostFocus);
}

TEST_F(DialogsTest, TheKeyboardBarSpeaksTheUsersLanguage) {
    struct Case {
        const char* language;
        const char* cancel;
        const char* done;
    };
    for (const Case& c : {Case{"zh", "取消", "完成"}, Case{"en", "Cancel", "Done"}}) {
        engine::Localization::Current().SetCurrentLanguage(c.language);
        auto k = TouchScreenKeyboard::Open("", {});
        Step();
        EXPECT_TRUE(Drew(c.cancel)) << c.language;
        EXPECT_TRUE(Drew(c.done)) << c.language;
        // The lookup uses the object's name, which stays "Done" even when the label is drawn in
        // Chinese.
        Click(FindByName("Done"));
        EXPECT_EQ(k->status(), TouchScreenKeyboard::Status::Done) << "the buttons keep their names and their work";
        Step();
    }
}

TEST_F(DialogsTest, AlertRunsTheButtonPressedAndBlocksWhatIsBelow) {
    int below = 0;
    Button* under = CreateButton("under", root, "under");
    // Puts the button under the point (320, 180) that is clicked below.
    under->rectTransform()->anchoredPosition = {0, 0};
    auto sub = under->onClick().Subscribe([&] { ++below; });
    std::vector<std::string> pressed;
    Dialogs::ShowAlert("Censored Word Detected", "Please use a different name",
                       {{"OK", [&] { pressed.push_back("OK"); }}, {"Cancel", [&] { pressed.push_back("Cancel"); }}},
                       false);
    Step();
    EXPECT_TRUE(Dialogs::IsAlertShown());
    EXPECT_TRUE(Drew("Censored Word Detected"));
    EXPECT_TRUE(Drew("Please use a different name"));
    Click(Vec2{320, 180});  // the alert covers the button below
    Click(Vec2{20, 20});
    EXPECT_EQ(below, 0);
    Key(engine::Key::Back);  // not cancelable
    EXPECT_TRUE(Dialogs::IsAlertShown());
    Click(FindByName("Cancel"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"Cancel"}));
    Step();
    EXPECT_FALSE(Dialogs::IsAlertShown());
    EXPECT_FALSE(Drew("Censored Word Detected"));
    // The same click now counts, which proves that the earlier zero came from the alert and not
    // from a missed button.
    Click(Vec2{320, 180});
    EXPECT_EQ(below, 1);
    // A cancelable one closes on the back key and says so.
    bool cancelled = false;
    Dialogs::ShowAlert("Quit?", "", {{"OK", nullptr}}, true, [&] { cancelled = true; });
    Step();
    Key(engine::Key::Back);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(Dialogs::IsAlertShown());
}

TEST_F(DialogsTest, ToastsFadeAndGoAndAddressesAreLogged) {
    Dialogs::ShowToast("Saved 已保存", 1);
    Step();
    EXPECT_TRUE(Drew("Saved 已保存"));
    // At 60 frames a second, 1 + 70 frames last about 1.18 seconds, so a toast of 1 second must be
    // gone, fade included.
    Step(70);
    EXPECT_FALSE(Drew("Saved 已保存"));
    // The capture has to exist before the calls whose log lines it checks.
    LogCapture log;
    Dialogs::OpenURL("https://example.org/a?b=1");
    Dialogs::Share("Join me", "my server", "https://example.org/s");
    // Share adds to the same list as OpenURL, newest last, with its three parts joined by " | ".
    EXPECT_EQ(Dialogs::opened().back(), "Join me | my server | https://example.org/s");
    EXPECT_TRUE(log.Contains("open address: https://example.org/a?b=1"));
    EXPECT_TRUE(log.Contains("share: Join me | my server | https://example.org/s"));
}

}  // namespace
