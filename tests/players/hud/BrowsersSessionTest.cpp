// Both browsers over a session: a dozen players on the grass, the self player holding a sharp stone; the book
// opened by its button shows what the held stone is for, a tap on a stone on the ground switches it, and the
// living-people browser lists everyone. Screenshots of both go to test-output/browsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/hud/BrowsersFixture.h"
#include "players/hud/PlayerBrowserUIController.h"
#include "world/ObjectController.h"

namespace {

using game::EPickedLocation;
constexpr int kSharpStoneId = 34;

class BrowsersSessionTest : public testsupport::BrowsersTest {};

TEST_F(BrowsersSessionTest, ADozenPlayersAndAPickedObject) {
    PlainWorld();
    MakeHud(false, false, false, viewer);
    game::FrameCounter::Tick();
    Step(2);
    struct Someone {
        int id;
        const char* name;
        float age;
        engine::Vec2Int at;
        int looks;
    };
    const std::vector<Someone> people = {
        {1, "Eve Ash", 24, {0, 0}, 19},      {2, "Bruno Ash", 35, {2, 1}, 347},  {3, "Ada Ash", 8, {-2, 1}, 1628},
        {4, "Clara Birch", 40, {3, -2}, 351}, {5, "Diego Birch", 12, {-3, -1}, 354}, {6, "Frida Birch", 60, {1, 3}, 19},
        {7, "Gus Cedar", 20, {-1, -3}, 1629}, {8, "Hanna Cedar", 22, {4, 2}, 351},  {9, "Ivy Cedar", 1, {-4, 2}, 1628},
        {10, "Jonas", 18, {5, -1}, 347},      {11, "Kai Ash", 3, {-5, -2}, 19},     {12, "", 50, {2, -4}, 354}};
    for (const auto& p : people) Player(p.id, p.name, p.age, 0, p.at, p.id == 1 ? kSharpStoneId : 0, p.looks);
    auto* self = players->selfPlayer();
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->heldObject(), nullptr);
    EXPECT_EQ(self->heldObject()->id(), kSharpStoneId);
    viewer->SetTrackTarget(&self->ownObject()->gameObject(), false);
    Step(5);

    // The book opens on the held stone.
    auto* book = hud->objectInfo().transitionPreviewer();
    ASSERT_NE(book, nullptr);
    Click(&hud->objectInfo().bookButton->gameObject());
    Step(30);
    EXPECT_TRUE(book->visible());
    ASSERT_NE(book->header(), nullptr);
    EXPECT_EQ(book->header()->headerText->text, "Use Sharp Stone");
    EXPECT_GE(book->actives().size(), 8u);
    Shot("session_book_held");
    // A stone tapped on the ground becomes the subject.
    auto* stone = map->CreateNewObject(33);
    ASSERT_NE(stone, nullptr);
    hud->objectInfo().OnObjectClicked(stone, true, nullptr);
    Step(30);
    EXPECT_EQ(book->header()->headerText->text, "Use Stone");
    EXPECT_EQ(book->subjectLocation(), EPickedLocation::OnGround);
    Shot("session_book_picked");
    Click(&hud->objectInfo().bookButton->gameObject());
    Step(20);
    EXPECT_FALSE(book->active());

    // Everyone known, by family.
    hud->observerControls().PlayerListButtonClicked();
    Step(20);
    auto* browser = hud->observerControls().playerBrowser();
    ASSERT_NE(browser, nullptr);
    std::vector<std::string> titles;
    for (auto* g : browser->groups()) titles.push_back(g->titleText->text);
    EXPECT_EQ(titles, (std::vector<std::string>{"Ash (4)", "Birch (3)", "Cedar (3)", "Nameless (2)"}));
    Shot("session_people");
}

}  // namespace
