// The description line for clicked players, objects, graves and cells' last changes, and the banishment vote
// they lead to: when the curse button shows and hides, the dialog's question, and the vote that OK sends.
#include <gtest/gtest.h>

#include <string>

#include "players/hud/CursePlayerUIController.h"
#include "players/hud/HudWorldFixture.h"
#include "world/MapRecords.h"
#include "world/TileChangeLog.h"
#include "world/TransitionBrowser.h"

namespace {

using game::BanishCause;

// Raises the events behind clicks on players, objects and cells, and follows them into the
// description line and the vote's target. The first player a test creates is the HUD's own, and
// later ones are possible targets. A click sets the clicked id and cause and decides whether the
// curse button shows; PressCurse then opens the dialog, whose OK button adds a line to sent.lines.
// The target stays from one click to the next, so the order of clicks within a test matters.
class HudVoteTest : public testsupport::HudWorldTest {
protected:
    bool CurseShown() { return Active("CurseButton"); }
    // Returns null when the press made no dialog. A dialog that has been closed can still be
    // reached, so callers ask shown() whether it is open.
    game::CursePlayerUIController* PressCurse() {
        Click(Find("CurseButton"));
        Step();
        return hud->vote().cursePlayerController();
    }
    // The placeholder keeps a missing dialog apart from one whose question is empty.
    std::string Question() {
        auto* d = hud->vote().cursePlayerController();
        return d && d->contentText ? d->contentText->text : "<no dialog>";
    }
};

TEST_F(HudVoteTest, ClickingAPlayerDescribesItWithItsBanishmentSeverity) {
    Player(5, 20);
    // The age of 33.7 appears as 33 in the line: it is cut off, not rounded.
    auto* other = Player(7, 33.7f, kMan, {2, 1});
    Name(other, "Abe Lin");
    struct Case {
        int severity;
        const char* line;
    };
    // Severity 0 adds nothing to the line, while 2 adds a red B2 at its end.
    for (const Case& c : {Case{0, "Abe Lin, 33 years old - Not related - ID7"},
                          Case{2, "Abe Lin, 33 years old - Not related - ID7<color=red> - B2</color>"}}) {
        other->SetBanishmentSeverity(c.severity);
        interaction->playerClickedEvent.Raise(other, true);
        // Read without a Step in between, so the click's handler has to write the text at once.
        EXPECT_EQ(hud->objectInfo().descriptionText(), c.line);
    }
    Step();
    Shot("34-player-clicked");
    // A dying player holding its wound.
    auto* wound = objects->CreateNewObject(kStone, map);
    // Being held is what puts the wound's name into the line, as "with Stone". The severity goes
    // back to 0 below so that no B2 follows it.
    other->SetHeldObject(wound, false);
    other->SetDying(true, game::DyingReason::Wound);
    other->SetBanishmentSeverity(0);
    interaction->playerClickedEvent.Raise(other, true);
    EXPECT_EQ(hud->objectInfo().descriptionText(), "Abe Lin, 33 years old - Not related - ID7 with Stone");
    EXPECT_EQ(hud->vote().clickedPlayerId(), 7);
    EXPECT_EQ(hud->vote().clickedPlayerCause(), BanishCause::PLAYER);
}

TEST_F(HudVoteTest, TheCurseButtonNeedsTokensOrASmallChild) {
    struct Case {
        int tokens;
        float selfAge, targetAge;
        bool shown;
        const char* question;
        const char* sentLine;  // the vote OK sends
    };
    // Each row uses two ids, its own player's and then the target's: 11 and 12, 13 and 14, 15 and
    // 16, 17 and 18. The ids in the expected votes depend on this, so a row put in between shifts
    // those after it.
    int id = 10;
    // Two adults need a token. If either side is a small child, here aged 4 or 3, no token is
    // needed and the question is about family instead. Such a vote carries an empty text and ends
    // in 1, an ordinary one in 0. The 2 1 is the target's cell, and the number after it is 1 for a
    // clicked player.
    for (const Case& c :
         {Case{0, 25, 20, false, "", ""},
          Case{1, 25, 20, true, "Vote to banish Abe Lin?", "CURSEPLAYER 14 [Hope you get banished, Abe Lin!] 2 1 1 0"},
          Case{0, 4, 30, true, "Prevent Abe Lin from becoming your mother or child?", "CURSEPLAYER 16 [] 2 1 1 1"},
          Case{0, 25, 3, true, "Prevent Abe Lin from becoming your mother or child?", "CURSEPLAYER 18 [] 2 1 1 1"}}) {
        SCOPED_TRACE(c.question);
        // With the former players gone, the next one created is the HUD's own again.
        players->Reset();
        sent.lines.clear();
        // Going to zero first hides a button left from the row before, so each row starts without
        // one.
        hud->vote().CurseTokenUpdate(0);
        hud->vote().CurseTokenUpdate(c.tokens);
        Player(++id, c.selfAge);
        auto* other = Player(++id, c.targetAge, kMan, {2, 1});
        Name(other, "Abe Lin");
        interaction->playerClickedEvent.Raise(other, true);
        EXPECT_EQ(CurseShown(), c.shown);
        if (!c.shown) continue;
        auto* dialog = PressCurse();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->shown());
        EXPECT_EQ(Question(), c.question);
        if (c.tokens == 1) Shot("35-vote-dialog");
        Click(&dialog->okButton->gameObject());
        Step();
        EXPECT_FALSE(dialog->shown());
        // The whole list is compared, so a second vote sent by the same press would fail too.
        EXPECT_EQ(sent.lines, (std::vector<std::string>{c.sentLine}));
    }
}

TEST_F(HudVoteTest, ClickingOneselfHidesTheButtonAndTokensAtZeroHideIt) {
    auto* self = Player(5, 20);
    // At 2 years old this target qualifies without tokens.
    auto* child = Player(7, 2, kWoman, {1, 1});
    interaction->playerClickedEvent.Raise(child, true);
    EXPECT_TRUE(CurseShown());
    interaction->playerClickedEvent.Raise(self, true);
    EXPECT_FALSE(CurseShown()) << "a click on oneself";
    hud->vote().CurseTokenUpdate(2);
    interaction->playerClickedEvent.Raise(child, true);
    EXPECT_TRUE(CurseShown());
    // The drop to zero hides the button even though the target is a small child. Only a new click
    // looks at the target again and brings it back.
    hud->vote().CurseTokenUpdate(0);
    EXPECT_FALSE(CurseShown()) << "no tokens left";
    interaction->playerClickedEvent.Raise(child, true);
    EXPECT_TRUE(CurseShown()) << "a child still qualifies";
}

TEST_F(HudVoteTest, APressThatNoLongerQualifiesHidesTheButton) {
    Player(5, 20);
    // 5.5 still counts as a small child and 6.5 below does not, so the limit lies between them.
    auto* child = Player(7, 5.5f, kWoman, {1, 1});
    interaction->playerClickedEvent.Raise(child, true);
    ASSERT_TRUE(CurseShown());
    // The child grows past the age of small children before the press; without tokens there is no vote.
    Status(child, 6.5f, kWoman, {1, 1});
    // No click came after the change of age, so the press itself has to check the target again; a
    // visible button is not enough.
    EXPECT_EQ(PressCurse(), nullptr) << "no dialog";
    EXPECT_FALSE(CurseShown());
    EXPECT_TRUE(sent.lines.empty());
}

TEST_F(HudVoteTest, TheButtonHidesThirtySecondsAfterTheLastClickUnlessTheDialogIsOpen) {
    Player(5, 20);
    auto* child = Player(7, 2, kWoman, {1, 1});
    interaction->playerClickedEvent.Raise(child, true);
    // 29 s and then 30.5 s after the click, one check on each side of the 30 s limit.
    Seconds(29);
    EXPECT_TRUE(CurseShown());
    Seconds(1.5);
    EXPECT_FALSE(CurseShown());
    interaction->playerClickedEvent.Raise(child, true);
    auto* dialog = PressCurse();
    ASSERT_TRUE(dialog && dialog->shown());
    Seconds(40);
    EXPECT_TRUE(CurseShown()) << "not while the dialog is open";
    // While the dialog is open, clicks leave the target alone.
    auto* other = Player(9, 30);
    interaction->playerClickedEvent.Raise(other, true);
    // The target must hold still here, or OK would send a vote against someone other than the
    // player named in the question.
    EXPECT_EQ(hud->vote().clickedPlayerId(), 7);
    Click(&dialog->cancelButton->gameObject());
    Step();
    EXPECT_FALSE(dialog->shown());
    EXPECT_TRUE(sent.lines.empty()) << "cancel sends nothing";
    // The 30 s count from the last click and do not start again when the dialog closes. More than
    // 40 s have passed, so a short wait is enough.
    Seconds(0.3);
    EXPECT_FALSE(CurseShown()) << "the last click is long past";
}

TEST_F(HudVoteTest, ACellsLastChangeByAnUnknownPlayerIsVotedUnderItsId) {
    Player(5, 20);
    // Nobody with id 77 is present, and the assumed age of 30 rules out the small child's way in,
    // so a token is needed.
    hud->vote().CurseTokenUpdate(1);
    // The log names player 77 as author, and its last two numbers come back as the cell 4 -3 in
    // the vote.
    const game::TileChangeLog log(77, game::TileChangeLog::ADD, "", "Stone", 4, -3);
    interaction->emptyClickedEvent.Raise(&log, true);
    // -1 stands for no target yet.
    EXPECT_EQ(hud->vote().clickedPlayerId(), -1) << "a short click only describes";
    EXPECT_FALSE(CurseShown());
    interaction->emptyClickedEvent.Raise(&log, false);
    EXPECT_EQ(hud->objectInfo().descriptionText(), log.getUIString(""));
    EXPECT_EQ(hud->vote().clickedPlayerCause(), BanishCause::TILELOG);
    ASSERT_TRUE(CurseShown());
    PressCurse();
    EXPECT_EQ(Question(), "Vote to banish ID77?") << "age 30, no name known";
    Click(&hud->vote().cursePlayerController()->okButton->gameObject());
    Step();
    // The cause is sent as 2 for a cell's log, where a clicked player gives 1. The id takes the
    // place of the unknown name in the text as well.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"CURSEPLAYER 77 [Hope you get banished, ID77!] 4 -3 2 0"}));
}

TEST_F(HudVoteTest, ObjectClicksDescribeGravesAndLastChanges) {
    Player(5, 20);
    hud->vote().CurseTokenUpdate(1);
    auto* dead = Player(8, 41, kWoman);
    Name(dead, "Ida Bell");
    // Ties cell (3, 2) to player 8, which is how a click on the grave finds its dead.
    players->CreateGraveInfo(3, 2, dead);
    auto* grave = objects->CreateNewObject(87, map);
    // (3.7, 2.2) becomes (3, 2) and meets the grave recorded above; rounding would give (4, 2) and
    // miss it.
    grave->SetGridPosition(3.7f, 2.2f);  // the grave's cell is the grid position truncated
    // The log's author is 9 and the dead player 8, so the target id shows which of the two was
    // taken.
    const game::TileChangeLog log(9, game::TileChangeLog::ADD, "", "Fresh Grave", 3, 2);
    struct Case {
        bool shortClick;
        int target;
        BanishCause cause;
    };
    // For a grave both kinds of click set the target, unlike the plain object further down.
    for (const Case& c : {Case{true, 8, BanishCause::GRAVE}, Case{false, 8, BanishCause::GRAVE}}) {
        interaction->objectClickedEvent.Raise(grave, c.shortClick, &log);
        EXPECT_EQ(hud->objectInfo().descriptionText(), "Fresh Grave - Not related, Ida Bell" + log.getUIString(" "));
        EXPECT_EQ(hud->vote().clickedPlayerId(), c.target) << "the grave's player, not the log's";
        EXPECT_EQ(hud->vote().clickedPlayerCause(), c.cause);
    }
    // A plain object: its log's author becomes the target only on a long press.
    auto* stone = objects->CreateNewObject(kStone, map);
    const game::TileChangeLog stoneLog(9, game::TileChangeLog::ADD, "", "Stone", 1, 1);
    interaction->objectClickedEvent.Raise(stone, true, &stoneLog);
    EXPECT_EQ(hud->objectInfo().descriptionText(), "Stone" + stoneLog.getUIString(" "));
    // The 8 is left over from the grave: a short click on a plain object changes the description
    // but not the target.
    EXPECT_EQ(hud->vote().clickedPlayerId(), 8);
    interaction->objectClickedEvent.Raise(stone, false, &stoneLog);
    EXPECT_EQ(hud->vote().clickedPlayerId(), 9);
    EXPECT_EQ(hud->vote().clickedPlayerCause(), BanishCause::TILELOG);
    // Without a log the line is the object's name alone.
    interaction->objectClickedEvent.Raise(stone, false, nullptr);
    EXPECT_EQ(hud->objectInfo().descriptionText(), "Stone");
    Step();
    Shot("36-object-clicked");
}

TEST_F(HudVoteTest, ACompanionsObjectShowsItsNameAndEnergy) {
    struct Case {
        std::string name;
        int satiety, capacity;
        std::string line;
    };
    auto* dog = engine::GameObject::Create("Dog")->AddComponent<game::ControlledObjectController>();
    auto* shown = objects->CreateNewObject(kStone, map);
    // The clicked object has no companion data of its own; it is found through this parent.
    shown->gameObject().SetParent(&dog->gameObject());
    // A capacity of 0 leaves the energy part out, while 3 of 10 gives " - 3/10 energy".
    for (const Case& c : {Case{"", 0, 0, "Loyal Stone"}, Case{"Rex", 0, 0, "Rex, Loyal Stone"},
                          Case{"Rex", 3, 10, "Rex, Loyal Stone - 3/10 energy"},
                          Case{"", 10, 10, "Loyal Stone - 10/10 energy"}}) {
        // The values change between clicks on the same object, so each click has to read them
        // afresh.
        dog->Name = c.name;
        dog->Satiety = c.satiety;
        dog->FoodCapacity = c.capacity;
        interaction->objectClickedEvent.Raise(shown, true, nullptr);
        EXPECT_EQ(hud->objectInfo().descriptionText(), c.line);
    }
}

TEST_F(HudVoteTest, TheHeldObjectIsTheBooksSubjectUnlessItIsTheWoundOfTheDying) {
    auto* book = hud->objectInfo().transitionPreviewer();
    ASSERT_TRUE(book);
    auto* self = Player(5, 20);
    auto* berry = objects->CreateNewObject(kBerry, map);
    self->SetHeldObject(berry, false);
    // The test raises the change itself after setting the held object, and the book takes its
    // subject from this event.
    players->selfHeldObjectChangeEvent.Raise(berry);
    EXPECT_EQ(book->subjectId(), kBerry);
    EXPECT_EQ(book->subjectLocation(), game::EPickedLocation::HandHeld);
    auto* stone = objects->CreateNewObject(kStone, map);
    // The berry is still in hand, yet a click on the ground replaces it as the subject.
    interaction->objectClickedEvent.Raise(stone, true, nullptr);
    EXPECT_EQ(book->subjectId(), kStone);
    EXPECT_EQ(book->subjectLocation(), game::EPickedLocation::OnGround);
    // A dying player holds its wound: no subject.
    self->SetDying(true, game::DyingReason::Wound);
    // The same berry that was the subject before now counts as the wound, and the subject id falls
    // back to 0, meaning none.
    players->selfHeldObjectChangeEvent.Raise(berry);
    EXPECT_EQ(book->subjectId(), 0);
}

TEST_F(HudVoteTest, AVoteFromAGraveHighlightsTheGraveOfAPlayerNoLongerShown) {
    // A 16 x 16 window around (0, 0) with a fresh grave at (3, 2).
    auto chunk = std::make_shared<game::MapChunkUpdate>();
    chunk->wdPosX = chunk->wdPosY = -8;
    chunk->chunkWidth = chunk->chunkHeight = 16;
    // Writes 16 x 16 = 256 cells row by row, parted by spaces. Entry 10 * 16 + 11 is row 10,
    // column 11; from the corner at -8 that is x = 3, y = 2.
    for (int i = 0; i < 256; ++i) chunk->chunkData += std::string(i ? " " : "") + (i == 10 * 16 + 11 ? "0:0:87" : "0:0:0");
    map->Commit(chunk);
    game::FrameCounter::Tick();
    Step(5);
    auto* grave = map->GetObject(3, 2);
    ASSERT_NE(grave, nullptr);
    Player(5, 20);
    hud->vote().CurseTokenUpdate(1);
    auto* dead = Player(8, 41, kWoman);
    Name(dead, "Ida Bell");
    // The grave is recorded while the player is still there. After the removal its name must come
    // from this record, as the question below shows.
    players->CreateGraveInfo(3, 2, dead);
    players->RemovePlayer(*dead, true);
    Step();
    interaction->objectClickedEvent.Raise(grave, true, nullptr);
    ASSERT_EQ(hud->vote().clickedPlayerCause(), BanishCause::GRAVE);
    PressCurse();
    EXPECT_EQ(Question(), "Vote to banish Ida Bell?");
    // The player is no longer there to be highlighted, so the lock goes to the grave object;
    // cancelling releases it.
    EXPECT_EQ(LockedOn(), grave);
    Click(&hud->vote().cursePlayerController()->cancelButton->gameObject());
    Step();
    EXPECT_EQ(LockedOn(), nullptr);
    EXPECT_TRUE(sent.lines.empty());
}

TEST_F(HudVoteTest, AFemaleTargetHearsTheFemaleLineInTheFamilysLanguage) {
    // Set before the player is created and the vote opened, because it decides the language of the
    // text that is sent.
    players->SetSelfFamilyLanguage("zh");
    Player(5, 20);
    hud->vote().CurseTokenUpdate(1);
    auto* her = Player(7, 30, kWoman, {2, 1});
    Name(her, "Ida Bell");
    interaction->playerClickedEvent.Raise(her, true);
    PressCurse();
    EXPECT_FALSE(hud->vote().cursePlayerController()->playerMale());
    EXPECT_EQ(LockedOn(), her->ownObject()) << "the dialog highlights its target";
    Click(&hud->vote().cursePlayerController()->okButton->gameObject());
    Step();
    EXPECT_EQ(LockedOn(), nullptr) << "released when the dialog closes";
    ASSERT_EQ(sent.lines.size(), 1u);
    // The Chinese line puts the family name first, so "Ida Bell" is sent as "Bell Ida".
    EXPECT_EQ(sent.lines[0], "CURSEPLAYER 7 [希望你被放逐，Bell Ida！] 2 1 1 0");
}

// Runs the same set-up and helpers in observer mode, where the first player created is the one
// being watched.
class HudObserverVoteTest : public HudVoteTest {
protected:
    bool Observer() const override { return true; }
};

TEST_F(HudObserverVoteTest, ClickingTheWatchedPlayerDoesNotHideTheButton) {
    auto* watched = Player(5, 20);
    auto* child = Player(7, 2, kWoman, {1, 1});
    interaction->playerClickedEvent.Raise(child, true);
    ASSERT_TRUE(CurseShown());
    // In play the same click counts as one on oneself and hides the button; an observer has no
    // self, so the button from the child's click stays.
    interaction->playerClickedEvent.Raise(watched, true);
    EXPECT_TRUE(CurseShown());
}

}  // namespace
