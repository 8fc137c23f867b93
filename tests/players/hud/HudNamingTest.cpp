// Naming and speech typing on the HUD: the name button behind each pending naming (an Eve's family and given
// names, a carried baby, a companion), the keyboard stand-in driven by injected text and keys (Latin and CJK),
// the length limits, the censored-word alert, and the commands that reach the command sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Utf8.h"
#include "engine/ui/Dialogs.h"
#include "players/hud/HudWorldFixture.h"
#include "players/hud/PetCommandsUIController.h"

namespace {

using Naming = game::HudNaming::ENamingAction;

// The tests walk the naming flow from trigger to command: a changed player or a raised event sets
// the pending naming action, a press on the name button opens a keyboard, and the entered text
// either chains into another keyboard or ends as a line in `sent.lines`. Each test first makes its
// self player through `Self`, because an Eve starts with her own naming pending while a player
// with ancestors starts with none. The captured lines add up over a test, so the loops that
// compare them exactly clear them on each pass. A cancelled or refused entry sends nothing and
// leaves the action as it was, which several tests use to press the button again.
class HudNamingTest : public testsupport::HudWorldTest {
protected:
    // A self player born now (an Eve when no ancestors are known) and the HUD's name check given its time.
    game::PlayerController* Self(std::vector<int> ancestors, float age = 20) {
        // Id 5 matters to callers: the baby test puts 5 first in a lineage to make a child the
        // self player's own. At the fixture's 1/20 s frame, the 0.2 s below are four frames, in
        // which the name check sees the lineage just set.
        auto* self = Player(5, age);
        Lineage(self, std::move(ancestors));
        Seconds(0.2);
        return self;
    }
    // Callers read the placeholder or type straight after this, so the frame after the click
    // belongs here.
    void PressName() {
        Click(Find("NameButton"));
        Step();
    }
};

// The family name is asked for first but sent second: "Smith" is held back, and only when "Eve"
// follows does one line go out with the given name, the family name and then the spoken sentence.
TEST_F(HudNamingTest, AnEveNamesHerFamilyThenHerself) {
    auto* self = Self({});
    EXPECT_EQ(hud->naming().namingAction(), Naming::SelfFamilyName);
    EXPECT_TRUE(Active("NameButton"));
    EXPECT_TRUE(Bumps("NameButton"));
    EXPECT_TRUE(Pulses("NameButton")) << "the name button pulses while a name is wanted";
    PressName();
    EXPECT_EQ(Placeholder(), "Enter your family name");
    // Typing and Return are separate steps here so that the screenshot catches the text still in
    // the open field.
    Type("Smith");
    Shot("30-naming-family");
    Key(engine::Key::Return);
    Step(2);
    // The first keyboard closed; a second one asks for the given name.
    EXPECT_EQ(Placeholder(), "Enter your given name");
    EXPECT_TRUE(sent.lines.empty()) << "nothing is sent before the given name";
    Enter("Eve");
    ASSERT_EQ(sent.lines, (std::vector<std::string>{"NAMESELF Eve Smith I am Eve Smith"}));
    EXPECT_EQ(hud->naming().namingAction(), Naming::SelfGivenName) << "until the server's name arrives";
    EXPECT_FALSE(Keyboard());
    Name(self, "Eve Smith");
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
    EXPECT_FALSE(Active("NameButton"));
    EXPECT_FALSE(Bumps("NameButton"));
}

// With half of the name known, one entry completes it. "Eve" lacks a family name, so typing
// "Smith" sends "Eve Smith"; in "* Smith" the asterisk holds the place of the given name, so
// typing "Ada" sends "Ada Smith".
TEST_F(HudNamingTest, NamesAlreadyReceivedShortenTheEvesNaming) {
    struct Case {
        const char* serverName;  // as the server sends it before the check
        Naming after;            // the action once the check ran
        const char* typed;
        const char* sentLine;
    };
    for (const Case& c : {Case{"Eve", Naming::SelfFamilyName, "Smith", "NAMESELF Eve Smith I am Eve Smith"},
                          Case{"* Smith", Naming::SelfGivenName, "Ada", "NAMESELF Ada Smith I am Ada Smith"}}) {
        SCOPED_TRACE(c.serverName);
        // Player 5 is made anew on each pass, so the registry, the captured lines and the pending
        // action all go back to empty first; a leftover action would hide what the new check
        // decides.
        players->Reset();
        sent.lines.clear();
        hud->naming().SetNamingAction(Naming::None);
        auto* self = Player(5, 20);
        // The name is set before the frames in which the check runs, otherwise the check would
        // find a nameless Eve and ask for both names.
        Name(self, c.serverName);
        Lineage(self, {});
        Seconds(0.2);
        EXPECT_EQ(hud->naming().namingAction(), c.after);
        PressName();
        Enter(c.typed);
        EXPECT_EQ(sent.lines, (std::vector<std::string>{c.sentLine}));
        EXPECT_FALSE(Keyboard()) << "no second keyboard";
        // Only this case clears the action on sending. An entered given name stays pending until
        // the server's name arrives, as the Eve test shows.
        if (c.after == Naming::SelfFamilyName) {
            EXPECT_EQ(hud->naming().namingAction(), Naming::None) << "both sent at once";
        }
        players->RemovePlayer(*self, false);
        Step();
    }
}

// The family language changes only the spoken sentence: the command still puts the given name 小明
// before the family name 李, while the sentence after it says 李 小明.
TEST_F(HudNamingTest, AChineseFamilyNamesInCjkFamilyNameFirst) {
    players->SetSelfFamilyLanguage("zh");
    Self({});
    PressName();
    Enter("李");
    EXPECT_EQ(Placeholder(), "Enter your given name") << "prompts are in the user's language";
    Type("小明");
    Shot("31-naming-cjk");
    Key(engine::Key::Return);
    Step(2);
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"NAMESELF 小明 李 我是李 小明"}));
}

// The wait of 6 s outlasts the ten tries at 0.5 s, which take about 5 s, so a late try cannot turn
// up an offer after the check below.
TEST_F(HudNamingTest, NoSelfNamingForAPlayerWithAMother) {
    Self({3});
    Seconds(6);
    EXPECT_EQ(hud->naming().namingAction(), Naming::None) << "10 tries, 0.5 s apart, all not an Eve";
    EXPECT_FALSE(Active("NameButton"));
}

// The same scene with self naming blocked from the start, so an Eve gets no offer until
// `UnblockNameSelfButton` is called.
class HudBlockedNamingTest : public HudNamingTest {
protected:
    bool BlockNamingSelf() const override { return true; }
};

// The blocked wait is longer than all the tries of the check together. That the offer still comes
// within 0.2 s of unblocking shows that waiting did not use the tries up.
TEST_F(HudBlockedNamingTest, TheCheckWaitsUntilUnblocked) {
    auto* self = Self({});
    Seconds(6);
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
    hud->naming().UnblockNameSelfButton(self);
    Seconds(0.2);
    EXPECT_EQ(hud->naming().namingAction(), Naming::SelfFamilyName);
}

// Two facts choose the prompt: the baby's object id decides between girl and boy, and the first id
// of its lineage between "your" and "this". Lineage {5, 1} starts with the self player's id 5 and
// gives "Name your daughter"; {9, 1} gives "Name this girl". The action depends on the object id
// alone.
TEST_F(HudNamingTest, ACarriedBabyIsNamedBySonOrDaughterAndOwnOrNot) {
    struct Case {
        int objectId;
        bool own;
        const char* prompt;
        Naming action;
    };
    auto* self = Self({1});
    ASSERT_EQ(hud->naming().namingAction(), Naming::None);
    int id = 20;
    for (const Case& c : {Case{kWoman, false, "Name this girl", Naming::DaughterGivenName},
                          Case{kWoman, true, "Name your daughter", Naming::DaughterGivenName},
                          Case{kMan, false, "Name this boy", Naming::SonGivenName},
                          Case{kMan, true, "Name your son", Naming::SonGivenName}}) {
        SCOPED_TRACE(c.prompt);
        // The id is raised before use, so the four babies are 21 to 24 and never meet the self
        // player's 5 or the later girl's 40.
        auto* baby = Player(++id, 0.5f, c.objectId);
        Lineage(baby, c.own ? std::vector<int>{5, 1} : std::vector<int>{9, 1});
        // Raising the event stands in for picking the baby up; the offer appears within the call,
        // before any frame runs.
        players->selfHeldPlayerChangeEvent.Raise(baby);
        EXPECT_EQ(hud->naming().namingAction(), c.action);
        EXPECT_TRUE(Active("NameButton"));
        PressName();
        EXPECT_EQ(Placeholder(), c.prompt);
        Key(engine::Key::Escape);
        Step(2);
        EXPECT_EQ(hud->naming().namingAction(), c.action) << "a cancelled entry leaves the naming pending";
        // Putting the baby down withdraws the offer.
        players->selfHeldPlayerChangeEvent.Raise(nullptr);
        EXPECT_EQ(hud->naming().namingAction(), Naming::None);
        EXPECT_FALSE(Active("NameButton"));
    }
    EXPECT_TRUE(sent.lines.empty());

    // This girl has no lineage set, and she can be named all the same. Unlike the own given name,
    // a child's naming is over as soon as the line is sent.
    auto* girl = Player(40, 0.5f, kWoman);
    players->selfHeldPlayerChangeEvent.Raise(girl);
    PressName();
    Enter("Ann");
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"NAMECHILD Ann You are Ann"}));
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
    // A named baby offers nothing.
    Name(girl, "Ann");
    players->selfHeldPlayerChangeEvent.Raise(girl);
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
    (void)self;
}

// The limit counts characters, not bytes: each of the Chinese ones takes three bytes in UTF-8, so
// 15 of them are 45 bytes, and a cut by bytes would leave far fewer.
TEST_F(HudNamingTest, NamesAreCutTo15CharactersWhileTyping) {
    Self({});
    for (const std::string& typed : {std::string("Abcdefghijklmnopqrst"), std::string("一二三四五六七八九十一二三四五六七八九十")}) {
        sent.lines.clear();
        hud->naming().SetNamingAction(Naming::SelfFamilyName);
        PressName();
        Type(typed);
        Step();
        ASSERT_TRUE(Keyboard());
        EXPECT_EQ(engine::Utf8Length(Keyboard()->text), 15u) << typed;
        // Escape closes the keyboard without sending, so the next pass can open a new one.
        Key(engine::Key::Escape);
        Step(2);
    }
    // Setting the action by hand skips the family name, so a single entry already sends the line.
    hud->naming().SetNamingAction(Naming::SelfGivenName);
    PressName();
    Enter("Abcdefghijklmnopqrst");
    ASSERT_EQ(sent.lines.size(), 1u);
    // The prefix is 9 characters for "NAMESELF " plus the 15 kept letters, a to o, plus one space.
    // The space proves that the name ends there and that no 16th letter slipped through.
    EXPECT_EQ(sent.lines[0].substr(0, 25), "NAMESELF Abcdefghijklmno ");
}

// A refusal keeps the family naming pending, which is why the name button can be pressed again
// after each alert.
TEST_F(HudNamingTest, ACensoredNameShowsTheAlertAndSendsNothing) {
    Self({});
    // A bad word of any list (the English, the Chinese, the global one) is refused like a banned word.
    for (const char* name : {"Stinker", "笨蛋", "Xxxa"}) {
        SCOPED_TRACE(name);
        PressName();
        Enter(name);
        EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
        Click(OverlayElement("OK"));
        Step();
    }
    PressName();
    Enter("Mybadword");
    // The lines are not cleared anywhere in this test, so this covers all four refused names.
    EXPECT_TRUE(sent.lines.empty());
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    const auto drawn = DrawnTexts();
    for (const char* t : {"Censored Word Detected", "Please use a different name", "OK"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), t), drawn.end()) << t;
    Shot("32-naming-censored");
    Key(engine::Key::Escape);
    Step();
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown()) << "the back key does not close it";
    Click(OverlayElement("OK"));
    Step();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_EQ(hud->naming().namingAction(), Naming::SelfFamilyName) << "the naming stays pending";
    EXPECT_TRUE(Active("NameButton"));
}

// The limit follows the age: 7 characters at 3 and 41 at 20. Spaces count, so "hello world"
// becomes "hello w" at 3, and eight Chinese characters lose their last one. Censored speech is
// still sent, with asterisks in place of the words, whereas a censored name is refused.
TEST_F(HudNamingTest, SpeechIsLimitedByAgeAndNeverSentEmpty) {
    struct Case {
        float age;
        const char* placeholder;
        const char* typed;
        const char* sentLine;  // "" for nothing
    };
    auto* self = Self({1}, 3);
    for (const Case& c : {Case{3, "Up to 7 characters this time", "hello world", "SAY hello w"},
                          Case{3, "Up to 7 characters this time", "", ""},
                          Case{3, "Up to 7 characters this time", "你好世界你好世界", "SAY 你好世界你好世"},
                          Case{20, "Up to 41 characters this time", "hello world", "SAY hello world"},
                          Case{20, "Up to 41 characters this time", "xxx badword", "SAY *** *"}}) {
        SCOPED_TRACE(c.typed);
        // The one self player is aged by a status update, so the limit has to be read anew at each
        // press of the button.
        Status(self, c.age, kWoman, {0, 0});
        sent.lines.clear();
        Click(Find("KeyboardButton"));
        Step();
        EXPECT_EQ(Placeholder(), c.placeholder);
        if (std::string(c.typed) == "hello world" && c.age == 3) Shot("33-typing");
        Enter(c.typed);
        EXPECT_EQ(sent.lines, std::string(c.sentLine).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.sentLine});
        EXPECT_FALSE(hud->naming().currentKeyboard());
    }
}

// The Eve's naming is pending, so the name button would open a keyboard if none were open. The
// handlers are called directly, which tests their own refusal whatever the open keyboard covers on
// the screen.
TEST_F(HudNamingTest, OneKeyboardAtATime) {
    Self({});
    Click(Find("KeyboardButton"));
    Step();
    auto typing = Keyboard();
    ASSERT_TRUE(typing);
    hud->naming().NameButtonClicked();
    hud->naming().KeyboardButtonClicked();
    Step();
    EXPECT_EQ(Keyboard(), typing) << "presses while a keyboard is open do nothing";
    EXPECT_EQ(Placeholder(), "Up to 41 characters this time");
}

TEST_F(HudNamingTest, AnUnnamedCompanionIsNamedAtOnceOrAfterTheOwnName) {
    // A bare object with the controller is enough, since the test hands it to the HUD through the
    // event and needs no world object behind it.
    auto* dog = engine::GameObject::Create("Dog")->AddComponent<game::ControlledObjectController>();
    // Without pending naming the keyboard opens at once.
    Self({1});
    players->selfCompanionChangedEvent.Raise(dog);
    Step();
    EXPECT_EQ(hud->naming().namingAction(), Naming::CompanionName);
    EXPECT_EQ(Placeholder(), "Name your pet");
    Enter("Rex");
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"NAMEOBJECT Rex You are Rex!"}));
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
    // Losing an unnamed companion withdraws its naming.
    players->selfCompanionChangedEvent.Raise(nullptr);
    players->selfCompanionChangedEvent.Raise(dog);
    Step();
    // The cancelled entry keeps the companion's naming pending; only then does the null event
    // below have something to withdraw.
    Key(engine::Key::Escape);
    Step(2);
    EXPECT_EQ(hud->naming().namingAction(), Naming::CompanionName);
    players->selfCompanionChangedEvent.Raise(nullptr);
    EXPECT_EQ(hud->naming().namingAction(), Naming::None);
}

// One press of the name button leads through three keyboards: family name, given name, pet. The
// order of the sent lines shows that the own name goes out before the pet's.
TEST_F(HudNamingTest, ACompanionArrivingDuringTheOwnNamingIsNamedAfterTheGivenName) {
    auto* dog = engine::GameObject::Create("Dog")->AddComponent<game::ControlledObjectController>();
    Self({});
    ASSERT_EQ(hud->naming().namingAction(), Naming::SelfFamilyName);
    players->selfCompanionChangedEvent.Raise(dog);
    Step();
    EXPECT_FALSE(Keyboard()) << "the own naming comes first";
    PressName();
    Enter("Smith");
    Enter("Eve");
    EXPECT_EQ(Placeholder(), "Name your pet") << "the given name chains into the pet's name";
    Enter("Rex");
    EXPECT_EQ(sent.lines,
              (std::vector<std::string>{"NAMESELF Eve Smith I am Eve Smith", "NAMEOBJECT Rex You are Rex!"}));
}

TEST_F(HudNamingTest, TheEatButtonUsesTheHeldFoodOnOneself) {
    auto* self = Self({1});
    auto* berry = objects->CreateNewObject(kBerry, map);
    // The berry is put in the player's hand and also announced by the event, because the test sets
    // the player's state and the HUD's notice of it separately.
    self->SetHeldObject(berry, false);
    players->selfHeldObjectChangeEvent.Raise(berry);
    ASSERT_TRUE(Active("EatButton"));
    Click(Find("EatButton"));
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"SELF -1"}));
}

}  // namespace

namespace {

// The handle is taken while the HUD exists, so the keyboard itself can still be asked afterwards
// whether it closed. The unfinished text must not be sent as speech.
TEST_F(HudNamingTest, LeavingTheSceneClosesAnOpenKeyboard) {
    Self({});
    Click(Find("KeyboardButton"));
    Type("half a");
    auto typing = Keyboard();
    ASSERT_TRUE(typing);
    engine::GameObject::Destroy(&hud->gameObject());
    // The fixture's pointer would dangle once the object is gone; the frames after it let the
    // destruction take effect.
    hud = nullptr;
    Step(2);
    EXPECT_FALSE(typing->active());
    EXPECT_FALSE(Keyboard());
    EXPECT_TRUE(sent.lines.empty());
}

}  // namespace
