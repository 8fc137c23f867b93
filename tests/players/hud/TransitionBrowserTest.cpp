// The crafting-hint book of the HUD on the data set's rules: what its rows and header read for the use and the
// creation views, taps on objects and the back button driven by injected pointer events, rows one per frame,
// the slide and the camera offset, scrolling by drag and wheel, and the layout switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/ui/ScrollRect.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/BrowsersFixture.h"
#include "world/ObjectController.h"

namespace {

using game::EPickedLocation;
using game::TransElementController;
using game::TransitionPreviewController;

constexpr int kGooseberry = 31, kStone = 33, kSharpStone = 34, kKnife = 640, kFloor = 610, kGate = 660, kBush = 30,
              kPie = 680, kBeagle = 1660;

class TransitionBrowserTest : public testsupport::BrowsersTest {
protected:
    void SetUp() override {
        BrowsersTest::SetUp();
        MakeHud(false, false, false, viewer);
        game::FrameCounter::Tick();
        Step(2);
        ASSERT_NE(book(), nullptr);
    }
    TransitionPreviewController* book() const { return hud->objectInfo().transitionPreviewer(); }

    // Shows the book on a subject and lets the slide and the rows finish.
    void Open(int id, EPickedLocation loc) {
        book()->Display(id, loc);
        book()->SetVisible(true);
        Settle();
    }
    void Settle() { Step(20 + int(book()->pendingCount())); }

    static std::string Caption(TransElementController* e) { return e && e->descText ? e->descText->text : "?"; }
    // Each row as "source|result".
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (auto& r : book()->actives())
            if (auto* q = r.get()) out.push_back(Caption(q->sourceElement()) + "|" + Caption(q->resultElement()));
        return out;
    }
    std::string Title() const {
        auto* h = book()->header();
        return h && h->headerText ? h->headerText->text : "?";
    }
    bool Shown(engine::GameObject* o) const { return o && o->activeInHierarchy(); }
    // The row element showing this object (source or result).
    TransElementController* ElementOf(int id) const {
        for (auto& r : book()->actives())
            if (auto* q = r.get())
                for (auto* e : {q->sourceElement(), q->resultElement()})
                    if (e && e->previewObj() && e->previewObj()->id() == id) return e;
        return nullptr;
    }
    void Tap(TransElementController* e) {
        ASSERT_NE(e, nullptr);
        Click(&e->gameObject());
        Settle();
    }
};

TEST_F(TransitionBrowserTest, RowsAndTitlesOfTheUseAndCreationViews) {
    // Eating a pie from the hand leaves a used pie, and its last use a bowl.
    transitions->AddTransitionText("680 -1 10123 0 0 0 1\n10123 -1 235 0 0 0 1\n33 121 34 123 0 0 1\n", "test");
    struct Case {
        const char* what;
        int subject;
        EPickedLocation loc;
        std::string title;
        std::vector<std::string> rows;  // in order; a leading '~' only asks that the row be there
    };
    const std::vector<Case> cases = {
        {"a food without a rule on bare ground is eaten first", kGooseberry, EPickedLocation::HandHeld,
         "Use Gooseberry", {"Mouth|Nothing", "Clay Bowl|Berry Pie"}},
        {"the bare hand picks, the knife cuts", kBush, EPickedLocation::OnGround, "Use Gooseberry Bush",
         {"Bare hand|Gooseberry", "Flint Knife|Picked Gooseberry Bush"}},
        // Its eating rule and the hand's rule on it have the same pair of names: the first, the hand's, wins.
        {"a food with uses left", kPie, EPickedLocation::HandHeld, "Use Berry Pie", {"Bare hand|Berry Pie"}},
        {"both products changed and the new actor lies deeper: the new actor", kStone, EPickedLocation::OnGround,
         "Use Stone", {"~Tule Reeds|Sharp Stone", "~Big Hard Rock|Sharp Stone"}},
        {"a rule of time reads the target and Time", kBeagle, EPickedLocation::Ingredient, "Create Beagle",
         {"Beagle Puppy|Time"}},
        {"a natural object made by nothing", kStone, EPickedLocation::Ingredient, "Stone is a natural resource", {}},
        {"the knife from a sharp stone and a stone", kKnife, EPickedLocation::Ingredient, "Create Flint Knife",
         {"Sharp Stone|Stone"}},
        // The boards split from a log are left out: nothing makes the log.
        {"only the rules whose ingredients do not lie deeper", kFloor, EPickedLocation::Ingredient,
         "Create Wooden Floor", {"Flint Knife|Banana Tree"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.subject, c.loc);
        EXPECT_EQ(Title(), c.title);
        const auto rows = Rows();
        for (auto& r : rows) SCOPED_TRACE(r);
        std::string all;
        for (auto& r : rows) all += r + "; ";
        SCOPED_TRACE(all);
        std::vector<std::string> exact;
        for (const auto& r : c.rows) {
            if (r[0] == '~') {
                EXPECT_NE(std::find(rows.begin(), rows.end(), r.substr(1)), rows.end()) << r;
            } else {
                exact.push_back(r);
            }
        }
        if (exact.size() == c.rows.size()) {
            EXPECT_EQ(rows, exact);
        }
        // The arrow and the back button show in the creation view only.
        auto* h = book()->header();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Shown(&h->arrowImage->gameObject()), c.loc == EPickedLocation::Ingredient);
        EXPECT_EQ(Shown(&h->goBackButton->gameObject()), c.loc == EPickedLocation::Ingredient);
        EXPECT_EQ(h->subjectElement->isButton(), c.loc != EPickedLocation::Ingredient) << "only the use view's subject taps";
    }
}

TEST_F(TransitionBrowserTest, AFoodWithUsesLeftShowsWhatItsLastUseLeavesEventually) {
    transitions->AddTransitionText("680 -1 10123 0 0 0 1\n10123 -1 235 0 0 0 1\n", "test");
    Open(kPie, EPickedLocation::HandHeld);
    ASSERT_FALSE(book()->actives().empty());
    auto* row = book()->actives().front().get();
    struct Case {
        game::TransitionData rule;
        std::string reads;
    };
    const std::vector<Case> cases = {
        {{kPie, -1, 10123, 0, false, false, true}, "Mouth|Clay Bowl (Eventually)"},
        {{kPie, -1, 0, 0, false, false, false}, "Mouth|Nothing"},  // the made-up eating rule
        {{0, kPie, 0, 10123, false, false, true}, "Bare hand|Berry Pie"},
    };
    for (const auto& c : cases) {
        row->Clear();
        row->Display(c.rule, kPie, EPickedLocation::HandHeld);
        EXPECT_EQ(Caption(row->sourceElement()) + "|" + Caption(row->resultElement()), c.reads);
    }
}

TEST_F(TransitionBrowserTest, CaptionsFollowTheFirstLanguageAndObjectsSinkWithThePaper) {
    Open(kSharpStone, EPickedLocation::OnGround);
    auto* e = book()->actives().front()->sourceElement();
    ASSERT_NE(e, nullptr);
    const std::string longName = "一二三四五六七八九十一二三四五六七八九十";
    struct Case {
        const char* lang;
        float spacing;
        bool broken;
    };
    for (const Case& c : {Case{"en", 0.8f, false}, Case{"zh", 1.f, true}, Case{"ja", 1.f, true}, Case{"ko", 1.f, false}}) {
        SCOPED_TRACE(c.lang);
        game::GlobalSettingsManager::instance().SetFirstLanguage(c.lang);
        e->SetDescription(longName, true);
        EXPECT_FLOAT_EQ(e->descText->lineSpacing, c.spacing);
        const std::string body = c.broken ? game::CultureManager::CJLangReformat(longName, 8, 3, " ") : longName;
        EXPECT_EQ(e->descText->text, body + " " + game::Tr::ui("(Eventually)"));
        if (c.broken) {
            EXPECT_NE(body, longName);
        }
    }
    game::GlobalSettingsManager::instance().SetFirstLanguage("en");
    // Held down, the object stands on the pressed anchor; released, on the lifted one.
    auto* view = e->objectView->rectTransform();
    const engine::Vec2 at = ScreenOf(&e->gameObject());
    Press(at);
    Step();
    EXPECT_EQ(view->anchoredPosition, e->pressedObjectRect->anchoredPosition);
    Release(at + engine::Vec2{0, 400});  // released elsewhere: no tap
    Step();
    EXPECT_EQ(view->anchoredPosition, e->unpressedObjectRect->anchoredPosition);
    EXPECT_EQ(Title(), "Use Sharp Stone");
}

TEST_F(TransitionBrowserTest, SameIngredientsOrSameNamesGiveOneRow) {
    Open(kSharpStone, EPickedLocation::OnGround);
    const size_t before = Rows().size();
    // The stone rule again with the ingredients swapped, and two men of different looks (the same name).
    transitions->AddTransitionText("33 34 0 620 0 0 1\n34 347 34 87 0 0 1\n34 354 34 88 0 0 1\n", "test");
    book()->Display(kSharpStone, EPickedLocation::OnGround);
    Settle();
    const auto rows = Rows();
    EXPECT_EQ(rows.size(), before + 1) << "one row for the men, none for the swapped stone";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Man|Fresh Grave"), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Stone|Flint Knife"), 1);
}

TEST_F(TransitionBrowserTest, TappingIngredientsWalksTheChainAndBackReturns) {
    // The gate is four steps from the natural stones: gate <- floor <- knife <- sharp stone <- stone.
    EXPECT_GE(transitions->GetObjectDepth(kGate), 4);
    Open(kGate, EPickedLocation::OnGround);
    EXPECT_EQ(Title(), "Use Gate");
    // The subject of the use view taps into its creation view.
    Click(&book()->header()->subjectElement->gameObject());
    Settle();
    EXPECT_EQ(Title(), "Create Gate");
    const std::vector<std::pair<int, std::string>> chain = {
        {kFloor, "Create Wooden Floor"}, {kKnife, "Create Flint Knife"}, {kSharpStone, "Create Sharp Stone"},
        {kStone, "Stone is a natural resource"}};
    for (const auto& [id, title] : chain) {
        Tap(ElementOf(id));
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(book()->subjectLocation(), EPickedLocation::Ingredient);
    }
    Shot("book_chain_end");
    EXPECT_EQ(book()->history().size(), 5u);
    // Back walks the subjects in reverse, ending at the first in its own view.
    const std::vector<std::string> back = {"Create Sharp Stone", "Create Flint Knife", "Create Wooden Floor",
                                           "Create Gate", "Use Gate"};
    for (const auto& title : back) {
        Click(&book()->header()->goBackButton->gameObject());
        Settle();
        EXPECT_EQ(Title(), title);
    }
    EXPECT_EQ(book()->subjectLocation(), EPickedLocation::OnGround);
    EXPECT_TRUE(book()->history().empty());
    // A back press with nothing behind (the button is hidden then) changes nothing.
    book()->OnGoBackClicked();
    EXPECT_EQ(Title(), "Use Gate");
}

TEST_F(TransitionBrowserTest, TheBookButtonOpensTheBookClearedWithNothingHeld) {
    ASSERT_FALSE(book()->visible());
    // A subject set while closed is only recorded.
    book()->Display(kSharpStone, EPickedLocation::OnGround);
    EXPECT_FALSE(book()->active());
    Click(&hud->objectInfo().bookButton->gameObject());
    Settle();
    EXPECT_TRUE(book()->visible());
    EXPECT_EQ(book()->subjectId(), 0) << "no self player: nothing held";
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Title(), "");
    EXPECT_FALSE(Shown(&book()->header()->goBackButton->gameObject()));
    // A tap on an object in the world shows its uses in the open book.
    PlainWorld();
    Step();
    auto* stone = map->CreateNewObject(kSharpStone);
    ASSERT_NE(stone, nullptr);
    hud->objectInfo().OnObjectClicked(stone, true, nullptr);
    Settle();
    EXPECT_EQ(Title(), "Use Sharp Stone");
    EXPECT_FALSE(Rows().empty());
    // Closing slides the book out and drops its rows; the subject stays.
    Click(&hud->objectInfo().bookButton->gameObject());
    Step(2);
    EXPECT_TRUE(book()->active()) << "still sliding";
    Step(20);
    EXPECT_FALSE(book()->active());
    EXPECT_TRUE(book()->actives().empty());
    EXPECT_GT(book()->idleCount(), 0u) << "rows are kept for reuse";
    EXPECT_EQ(book()->subjectId(), kSharpStone);
}

TEST_F(TransitionBrowserTest, RowsComeOnePerFrameAndTheSlideMovesTheCamera) {
    book()->Display(kSharpStone, EPickedLocation::OnGround);
    book()->SetVisible(true);
    const size_t total = book()->pendingCount();
    ASSERT_GE(total, 8u) << "the sharp stone has rows for several pages";
    for (size_t i = 1; i <= 3; ++i) {
        Step();
        EXPECT_EQ(book()->actives().size(), i);
    }
    // Half way (0.25 s of 0.5 s) the camera is shifted by a quarter of the world width the panel covers.
    EXPECT_GT(book()->uiOffset(), 0.f);
    Settle();
    EXPECT_EQ(book()->actives().size(), total);
    EXPECT_FLOAT_EQ(book()->uiOffset(), 0.f);
    auto* panel = book()->uiPanel.get();
    const float canvasW = engine::ui::RectOf(book()->gameObjectPtr())->size().x;
    // The camera goes left by half the world width the panel covers, so the player stands in the free part.
    EXPECT_NEAR(viewer->wdTrackOffset().x, -panel->size().x / canvasW * viewer->wdSize().x * 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 0.f);
    // The objects are drawn into their papers.
    EXPECT_GT(book()->header()->subjectElement->objectView->drawnCount(), 0u);
    EXPECT_GT(book()->actives().front()->sourceElement()->objectView->drawnCount(), 0u);
    Shot("book_sharp_stone");
}

TEST_F(TransitionBrowserTest, TheRowsScrollWithDragAndWheel) {
    Open(kSharpStone, EPickedLocation::OnGround);
    auto* scroll = book()->scrollRect.get();
    ASSERT_NE(scroll, nullptr);
    auto* content = scroll->content.get();
    const float top = content->anchoredPosition.y;
    auto* first = book()->actives().front()->gameObjectPtr();
    const engine::Vec2 at = ScreenOf(first);
    // Dragging up (screen y down) moves the list up.
    Drag(at, at - engine::Vec2{0, 300}, 6);
    Step(10);
    const float dragged = content->anchoredPosition.y;
    EXPECT_GT(dragged, top + 100);
    EXPECT_EQ(Title(), "Use Sharp Stone") << "a drag is no tap";
    // The wheel goes on down the list.
    MoveTo(at);
    input().Inject(engine::InputEvent::Wheel({0, -3}));
    Step(10);
    EXPECT_NE(content->anchoredPosition.y, dragged);
    Shot("book_scrolled");
}

TEST_F(TransitionBrowserTest, TurningTheScreenSwitchesToTheBottomLayout) {
    Open(kSharpStone, EPickedLocation::OnGround);
    auto* oldHeader = book()->header();
    book()->SetLandscape(false);
    auto* panel = book()->uiPanel.get();
    EXPECT_EQ(panel->anchorMax, (engine::Vec2{1, 0}));
    EXPECT_FLOAT_EQ(panel->size().y, 680.f);
    EXPECT_NE(book()->header(), oldHeader) << "the header is made anew";
    EXPECT_TRUE(book()->scrollRect->horizontal);
    EXPECT_FALSE(book()->scrollRect->vertical);
    EXPECT_EQ(Title(), "Use Sharp Stone");
    Step(30);
    EXPECT_EQ(Rows().size(), book()->actives().size());
    // The viewer's landscape screen turns it back the next frame.
    Step();
    EXPECT_TRUE(book()->landscape());
    EXPECT_EQ(book()->uiPanel->anchorMax, (engine::Vec2{0, 1}));
}

}  // namespace

namespace {

// A screen held upright: the book comes up from the bottom, its rows in two lines scrolling sideways.
class PortraitBookTest : public TransitionBrowserTest {
protected:
    engine::EngineConfig Config() override {
        auto c = TransitionBrowserTest::Config();
        c.width = 720;
        c.height = 1280;
        return c;
    }
};

TEST_F(PortraitBookTest, TheBookComesUpFromTheBottom) {
    ASSERT_FALSE(viewer->isScreenLandScape());
    Open(kSharpStone, EPickedLocation::OnGround);
    EXPECT_FALSE(book()->landscape());
    auto* panel = book()->uiPanel.get();
    EXPECT_EQ(panel->anchorMax, (engine::Vec2{1, 0}));
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y, 0.f);
    EXPECT_NEAR(viewer->wdTrackOffset().x, 0.f, 1e-4);
    EXPECT_LT(viewer->wdTrackOffset().y, 0.f) << "the camera goes down so that the player stands above the book";
    // The list runs in two lines; a sideways drag moves it.
    auto& rows = book()->actives();
    ASSERT_GE(rows.size(), 4u);
    std::set<int> lines;
    for (auto& r : rows) lines.insert(int(ScreenOf(r->gameObjectPtr()).y));
    EXPECT_EQ(lines.size(), 2u);
    // The book button stays above the open book.
    EXPECT_GT(hud->objectInfo().bookButton->gameObject().siblingIndex(), book()->gameObject().siblingIndex());
    auto* content = book()->scrollRect->content.get();
    const float left = content->anchoredPosition.x;
    const engine::Vec2 at = ScreenOf(rows[0]->gameObjectPtr());
    Drag(at, at - engine::Vec2{300, 0}, 6);
    Step(10);
    EXPECT_LT(content->anchoredPosition.x, left - 100);
    Shot("book_portrait");
}

}  // namespace

namespace {

// A rectangle on the screen as (left, low, right, high), whichever way the screen's y runs.
struct ScreenBox {
    float x0, y0, x1, y1;
    bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class BookAndFoodBarTest : public TransitionBrowserTest {
protected:
    ScreenBox BoxOf(engine::GameObject* o) const {
        const engine::Vec2 a = ScreenOf(o, {0, 0}), b = ScreenOf(o, {1, 1});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
};

TEST_F(BookAndFoodBarTest, TheFoodBarIsAboveAndCoversNoneOfTheBooksCards) {
    engine::GameObject* food = Find("FoodBoxes");
    ASSERT_NE(food, nullptr);
    hud->meters().OnSelfFoodChanged(14, 20, 0, nullptr, 0);
    Step(2);
    // "Always watch your food bar, above": it runs along the top of the screen, under the top line.
    const engine::Vec2 foodCentre = ScreenOf(food), topLine = ScreenOf(Find("TopPaper"));
    const engine::Vec2 screenTop = ScreenOf(&hud->gameObject(), {0.5f, 1});
    EXPECT_LT(std::abs(foodCentre.y - screenTop.y), 120) << "the food bar is not at the top";
    EXPECT_LT(std::abs(topLine.y - screenTop.y), std::abs(foodCentre.y - screenTop.y));
    Open(kSharpStone, EPickedLocation::OnGround);
    ASSERT_FALSE(book()->actives().empty());
    Shot("book-and-food-bar");
    const ScreenBox bar = BoxOf(food);
    for (auto& box : hud->meters().hungerBoxesController->boxSlots) {
        auto* slot = box.get();
        ASSERT_NE(slot, nullptr);
        if (slot->gameObject().activeInHierarchy()) {
            EXPECT_TRUE(bar.Overlaps(BoxOf(&slot->gameObject())));
        }
    }
    int cards = 0;
    for (auto& r : book()->actives())
        if (auto* row = r.get())
            for (auto* e : {row->sourceElement(), row->resultElement()})
                if (e && e->gameObject().activeInHierarchy()) {
                    ++cards;
                    EXPECT_FALSE(bar.Overlaps(BoxOf(&e->gameObject()))) << Caption(e);
                }
    EXPECT_GT(cards, 0);
    EXPECT_FALSE(bar.Overlaps(BoxOf(book()->gameObject().FindChild("Panel")))) << "the book's page is clear of it";
}

}  // namespace
