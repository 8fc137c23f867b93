// The living-people browser over a dozen players of three families and none: groups in family order with the
// self family open, rows in given-name order with their texts, expanding and collapsing by taps, selecting a
// player by tap (an observer's target switch), rebuilding on births, renames and deaths, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "players/hud/BrowsersFixture.h"
#include "players/hud/PlayerBrowserUIController.h"

namespace {

using game::ExpandableFamilyGroupController;
using game::IndividualPlayerRowController;
using game::PlayerBrowserUIController;

// The players are created after the HUD, so it learns of them as they appear. The browser is then
// opened through the observer's button, as a user would open it.
class PlayerBrowserTest : public testsupport::BrowsersTest {
protected:
    void SetUp() override {
        BrowsersTest::SetUp();
        // Opens the session as an observer's, matching the observer HUD made below; both have to
        // agree before any player is added.
        players->InitSession(true, true);
        PlainWorld();
        MakeHud(true, false, false, viewer);
        game::FrameCounter::Tick();
        Step(2);
        // The watched player first (the self player), then the others; no name at all for 11, no family for 12.
        Player(1, "Eve Ash", 30);
        // The last argument is the severity, which the row shows as a red tag: 2 here gives "B2"
        // before Bruno's name.
        Player(2, "Bruno Ash", 35, 2);
        Player(3, "Ada Ash", 8);
        // The asterisk stands where the given name would be. The player keeps the Ash family, but
        // the row reads "Nameless".
        Player(4, "* Ash", 2);
        Player(5, "Clara Birch", 40);
        Player(6, "Diego Birch", 12);
        Player(7, "Frida Birch", 60, 1);
        Player(8, "Gus Cedar", 20);
        Player(9, "Hanna Cedar", 22);
        Player(10, "Ivy Cedar", 1);
        Player(11, "", 50);
        // A given name without a family puts Jonas in the Nameless group, though his own row still
        // shows his name.
        Player(12, "Jonas", 18);
    }
    PlayerBrowserUIController* Open() {
        hud->observerControls().PlayerListButtonClicked();
        auto* b = hud->observerControls().playerBrowser();
        // A fatal assertion cannot be used in a function that returns a value, so this one records
        // the failure and goes on.
        EXPECT_NE(b, nullptr);
        // The list fills one group a frame. Twelve frames are more than the four groups need,
        // which leaves room for the open group's rows.
        Step(12);
        return b;
    }
    std::vector<std::string> Groups(PlayerBrowserUIController* b) {
        std::vector<std::string> out;
        for (auto* g : b->groups()) out.push_back(g->titleText->text);
        return out;
    }
    // A collapsed group holds no rows, so an empty result means closed as well as empty.
    static std::vector<std::string> Rows(ExpandableFamilyGroupController* g) {
        std::vector<std::string> out;
        for (auto* r : g->rows()) out.push_back(r->playerNameText->text);
        return out;
    }
    // The title includes the member count, so a lookup has to use the current count: after a birth
    // "Ash (4)" finds nothing and "Ash (5)" does.
    ExpandableFamilyGroupController* Group(PlayerBrowserUIController* b, const std::string& title) {
        for (auto* g : b->groups())
            if (g->titleText->text == title) return g;
        return nullptr;
    }
};

TEST_F(PlayerBrowserTest, FamiliesInOrderWithTheSelfFamilyOpen) {
    ASSERT_EQ(players->allPlayerIds().size(), 12u);
    // Opened by hand and not through Open(), so that the state after a single frame can be
    // checked.
    hud->observerControls().PlayerListButtonClicked();
    auto* b = hud->observerControls().playerBrowser();
    ASSERT_NE(b, nullptr);
    Step();
    EXPECT_EQ(b->groups().size(), 1u) << "one group a frame";
    Step(12);
    EXPECT_EQ(Groups(b), (std::vector<std::string>{"Ash (4)", "Birch (3)", "Cedar (3)", "Nameless (2)"}));
    EXPECT_TRUE(Drew("Living People"));
    auto* ash = Group(b, "Ash (4)");
    ASSERT_NE(ash, nullptr);
    EXPECT_TRUE(ash->expanded());
    // The order goes by the name that is shown, not by the raw one: an asterisk would sort before
    // the letters, yet the nameless child comes after Eve. Bruno's colour tag does not affect his
    // place either.
    EXPECT_EQ(Rows(ash), (std::vector<std::string>{"Ada Ash ID3 (8 years old)",
                                                   "<color=red>B2</color> Bruno Ash ID2 (35 years old)",
                                                   "Eve Ash ID1 (30 years old)", "Nameless ID4 (2 years old)"}));
    for (auto* r : ash->rows()) {
        // Player 1 was made first and is the one being watched, so the green mark must be on that
        // row and on no other in the group.
        EXPECT_EQ(r->watched(), r->playerId() == 1);
        EXPECT_EQ(r->indicatorImage->color == engine::Color::Green(), r->playerId() == 1);
    }
    // The row's text keeps the colour tag, so the check looks at what was drawn, where the name
    // must appear without any markup.
    const auto drawn = DrawnTexts();
    const bool bruno = std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) {
        return t.find("Bruno Ash ID2") != std::string::npos && t.find("<color") == std::string::npos;
    });
    EXPECT_TRUE(bruno) << "the colour tag is drawn as colour";
    for (const char* other : {"Birch (3)", "Cedar (3)", "Nameless (2)"}) {
        EXPECT_FALSE(Group(b, other)->expanded()) << other;
        EXPECT_TRUE(Group(b, other)->rows().empty()) << other;
    }
    Shot("people_open");
}

// Expanding fills the rows and turns the indicator to -90 degrees; collapsing removes the rows and
// turns it back to 0. Opening a second group leaves the first one open.
TEST_F(PlayerBrowserTest, TapsExpandAndCollapseAGroup) {
    auto* b = Open();
    auto* birch = Group(b, "Birch (3)");
    ASSERT_NE(birch, nullptr);
    Click(&birch->collapseButton->gameObject());
    Step(5);
    EXPECT_TRUE(birch->expanded());
    EXPECT_FLOAT_EQ(birch->collapseIndicator->gameObject().localRotation(), -90.f);
    EXPECT_EQ(Rows(birch), (std::vector<std::string>{"Clara Birch ID5 (40 years old)", "Diego Birch ID6 (12 years old)",
                                                     "<color=red>B1</color> Frida Birch ID7 (60 years old)"}));
    auto* nameless = Group(b, "Nameless (2)");
    Click(&nameless->collapseButton->gameObject());
    Step(5);
    // Two spaces follow Jonas because his family name is empty while the space before it remains.
    EXPECT_EQ(Rows(nameless), (std::vector<std::string>{"Jonas  ID12 (18 years old)", "Nameless ID11 (50 years old)"}));
    Shot("people_two_open");
    Click(&birch->collapseButton->gameObject());
    Step();
    EXPECT_FALSE(birch->expanded());
    EXPECT_TRUE(birch->rows().empty());
    EXPECT_FLOAT_EQ(birch->collapseIndicator->gameObject().localRotation(), 0.f);
}

TEST_F(PlayerBrowserTest, RowTexts) {
    struct Case {
        int id;
        const char* name;
        float age;
        int severity;
        const char* text;
    };
    // Age is cut to whole years, so 40.9 gives 40. A negative age leaves the part in brackets out,
    // while 0 is still shown. The tag appears for a severity above 0; -1 and 0 give none.
    const Case cases[] = {
        {5, "Clara Birch", 40.9f, 0, "Clara Birch ID5 (40 years old)"},
        {5, "Clara Birch", -1, 0, "Clara Birch ID5"},
        {5, "Clara Birch", 0, -1, "Clara Birch ID5 (0 years old)"},
        {7, "Frida Birch", 60, 1, "<color=red>B1</color> Frida Birch ID7 (60 years old)"},
        {7, "Frida Birch", -1, 3, "<color=red>B3</color> Frida Birch ID7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndividualPlayerRowController::RowText(c.id, c.name, c.age, c.severity), c.text) << c.text;
}

TEST_F(PlayerBrowserTest, SelectingARowSwitchesTheWatchedPlayerAndCloses) {
    auto* b = Open();
    auto* ash = Group(b, "Ash (4)");
    ASSERT_NE(ash, nullptr);
    IndividualPlayerRowController *eve = nullptr, *bruno = nullptr;
    // The rows are found by player id because their position depends on the sorting.
    for (auto* r : ash->rows()) {
        if (r->playerId() == 1) eve = r;
        if (r->playerId() == 2) bruno = r;
    }
    ASSERT_NE(eve, nullptr);
    ASSERT_NE(bruno, nullptr);
    Click(&eve->gameObject());
    EXPECT_TRUE(b->shown()) << "the watched row does nothing";
    EXPECT_TRUE(commands.said.empty());
    Click(&bruno->gameObject());
    // The command names the player watched until now, then the one to watch: from 1 to 2.
    EXPECT_EQ(commands.said, (std::vector<std::string>{"switch 1 2"}));
    EXPECT_FALSE(b->shown());
    EXPECT_TRUE(b->groups().empty()) << "hiding returns the groups to their pool";
}

TEST_F(PlayerBrowserTest, BirthsRenamesAndDeathsRebuildTheOpenList) {
    auto* b = Open();
    // Kai joins the self family, so its title goes from 4 to 5 while the others keep their counts.
    Player(13, "Kai Ash", 0.5f);
    Step(12);
    EXPECT_EQ(Groups(b), (std::vector<std::string>{"Ash (5)", "Birch (3)", "Cedar (3)", "Nameless (2)"}));
    // Diego marries into the Cedars; a Birch group the user opened stays open.
    Click(&Group(b, "Birch (3)")->collapseButton->gameObject());
    Step(5);
    // Id 6 already exists, so this renames Diego and does not add a player: Birch falls from 3 to
    // 2 and Cedar rises from 3 to 4.
    Player(6, "Diego Cedar", 12);
    Step(12);
    EXPECT_EQ(Groups(b), (std::vector<std::string>{"Ash (5)", "Birch (2)", "Cedar (4)", "Nameless (2)"}));
    // The self family comes up open after a rebuild even though its title has changed too.
    EXPECT_TRUE(Group(b, "Ash (5)")->expanded());
    EXPECT_FALSE(Group(b, "Birch (2)")->expanded()) << "its title changed with its count";
    // Frida dies.
    auto* frida = players->GetRealPlayer(7);
    ASSERT_NE(frida, nullptr);
    frida->Commit(std::make_shared<game::PlayerDeathUpdate>());
    game::FrameCounter::Tick();
    // The frames leave time for the death to take effect and then for the list to fill again from
    // its first group.
    Step(14);
    EXPECT_EQ(Groups(b), (std::vector<std::string>{"Ash (5)", "Birch (1)", "Cedar (4)", "Nameless (2)"}));
}

TEST_F(PlayerBrowserTest, ClosingStopsTheFillingAndReopeningReadsTheRegistryAgain) {
    hud->observerControls().PlayerListButtonClicked();
    auto* b = hud->observerControls().playerBrowser();
    ASSERT_NE(b, nullptr);
    // After two frames the filling is still under way, as it adds one group a frame and there are
    // four. Closing now tests the interruption; the five frames after it would show any group that
    // was still being added.
    Step(2);
    Click(&b->closeButton->gameObject());
    EXPECT_FALSE(b->shown());
    Step(5);
    EXPECT_TRUE(b->groups().empty());
    // Jonas is removed while the browser is closed, so the Nameless count of 1 after reopening has
    // to come from reading the registry afresh.
    players->RemovePlayer(*players->GetRealPlayer(12), true);
    Step();
    hud->observerControls().PlayerListButtonClicked();
    EXPECT_EQ(hud->observerControls().playerBrowser(), b) << "made once";
    Step(12);
    EXPECT_EQ(Groups(b), (std::vector<std::string>{"Ash (4)", "Birch (3)", "Cedar (3)", "Nameless (1)"}));
    // The HUD closes it when the watched player changes and when the pick toggle turns on.
    hud->ObservedTargetChanged(2);
    EXPECT_FALSE(b->shown());
    hud->observerControls().PlayerListButtonClicked();
    EXPECT_TRUE(b->shown());
    // The browser is opened again just before, so that this check does not pass on a list that was
    // already closed.
    hud->observerControls().pickTargetToggle->SetIsOn(true);
    EXPECT_FALSE(b->shown());
}

}  // namespace

namespace {

TEST_F(PlayerBrowserTest, PlayersWhoComeAndGoLeaveNoSubscriptionsBehind) {
    PlayerBrowserUIController* b = Open();
    ASSERT_NE(b, nullptr);
    // The baselines are taken with the browser open and its twelve players subscribed. Everything
    // at the end is compared with these values.
    const size_t hudPlayers = hud->playerSubscriptions().playerCount(), hudSubs = hud->playerSubscriptions().size();
    const size_t browserPlayers = b->playerSubscriptions().playerCount();
    const size_t browserSubs = b->playerSubscriptions().size();
    EXPECT_EQ(browserPlayers, 12u);
    // A lower bound is enough here, since the HUD's count is later compared with its own starting
    // value.
    EXPECT_GE(hudPlayers, 12u);
    // A long session: many players are born near and go again, by death or out of range.
    for (int i = 0; i < 50; ++i) {
        game::PlayerController* p = Player(100 + i, "Passer By", 20);
        ASSERT_NE(p, nullptr);
        Step();
        // Shows that each newcomer really is subscribed to. Without this, the final comparison
        // would also pass if newcomers were ignored.
        EXPECT_EQ(b->playerSubscriptions().playerCount(), browserPlayers + 1);
        // Odd rounds remove the player and even rounds turn it into a placeholder, so each way of
        // leaving is run 25 times.
        if (i % 2)
            players->RemovePlayer(*p, true);
        else
            players->ReplaceWithPlaceholder(*p);
        Step();
    }
    EXPECT_EQ(hud->playerSubscriptions().playerCount(), hudPlayers);
    // The total is compared as well as the number of players, because a player who stays could
    // gather extra subscriptions without changing the player count.
    EXPECT_EQ(hud->playerSubscriptions().size(), hudSubs);
    EXPECT_EQ(b->playerSubscriptions().playerCount(), browserPlayers);
    EXPECT_EQ(b->playerSubscriptions().size(), browserSubs);
    // Those who stay are still heard: a rename rebuilds the list.
    Player(5, "Clara Oak", 40);
    game::FrameCounter::Tick();
    Step(14);
    // Clara is the sole member of the new family, hence the count of 1. On failure the message
    // lists the groups that are there.
    EXPECT_NE(Group(b, "Oak (1)"), nullptr) << testing::PrintToString(Groups(b));
}

}  // namespace
