// The lineage viewer from its template against the local lineage server on a 1280 x 720 headless screen: the
// family tree around a life (rows by generation, cards by id, curves between parents and children), the texts
// of the cards (untrusted names and last words shown as text), the focus moved by a tap, replies of an earlier
// display dropped, the failure states, and paging through the user's own lives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/services/LocalRecordsManager.h"
#include "session/ProcessWideState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "lineage/GenerationRowController.h"
#include "lineage/ILineageHost.h"
#include "lineage/LineageTemplates.h"
#include "lineage/LineageUIController.h"
#include "lineage/LineageWebRequest.h"
#include "lineage/ParentshipRenderer.h"
#include "lineage/PersonElementController.h"
#include "lineage/LineageFixture.h"
#include "world/ObjectController.h"

using game::LineageUIController;
using game::PersonElementController;

namespace {

// Drives the lineage viewer through whole user flows and reads its rows, cards, curves and texts
// back. A test seeds life keys or scripts the server's replies, asks the viewer for a life, pumps
// frames until the replies have been worked in, and only then checks the result. The fixture runs
// the server as its own process, points the viewer at it through setting overrides and steers it
// over its control address. Seeds and scripted replies have to be in place before the display call
// that depends on them.
constexpr const char* kServer = "TG9jYWwgU2VydmVy";  // "Local Server"

// Stands in for the lobby: it answers the same observe mode for every server, records each observe
// call, and knows no private server name.
struct Host : game::ILineageHost {
    int observeMode = 1;
    std::vector<std::pair<int, std::string>> observed;
    int ObserveModeOf(const std::string&) override { return observeMode; }
    bool ObservePlayer(int playerId, const std::string& serverId, bool) override {
        observed.emplace_back(playerId, serverId);
        return true;
    }
    std::optional<PrivateServerName> FindPrivateServerName(const std::string&) override { return std::nullopt; }
    void OnFamilyboardClicked() override {}
};

class LineageViewerTest : public testsupport::LineageScreenTest {
protected:
    // The order matters: the port exists only once the service runs, and the overrides must be set
    // before a viewer sends its first request. A failed assertion inside StartPeer returns only
    // from StartPeer, so the fatal failure is checked here before the port is read.
    void SetUp() override {
        LineageScreenTest::SetUp();
        StartPeer("lineage_peer.py", {});
        if (HasFatalFailure()) return;
        auto& prefs = eng().prefs();
        prefs.SetOverride(game::LineageWebRequest::kPortSetting, std::to_string(peer->port()));
        prefs.SetOverride(game::LineageWebRequest::kAddressSetting, "127.0.0.1");
        prefs.SetOverride(game::LineageWebRequest::kHostPatternSetting, "lineage-{0}.test");
    }
    // Hands over the host before Show, so the viewer has it from its first frame. A missing
    // template or component is recorded as a failure and gives null; the tests go on through the
    // viewer field, not the return value.
    LineageUIController* MakeViewer() {
        auto* o = eng().scenes().Instantiate("LineageViewer");
        viewer = o ? o->GetComponent<LineageUIController>() : nullptr;
        EXPECT_NE(viewer, nullptr);
        if (!viewer) return nullptr;
        viewer->SetLobbyUIController(&host);
        viewer->Show();
        Step(2);
        return viewer;
    }
    // Waits until the server has answered, so a rule is in force before the test sends the request
    // it is meant for.
    void Control(const std::string& query) {
        engine::HttpRequestOptions o;
        o.url = "http://127.0.0.1:" + std::to_string(peer->port()) + "/control?" + query;
        std::atomic<bool> done{false};
        engine::GetHttpClient().Get(o, [&](engine::HttpResponse) { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    }
    // Keeps the viewer's own row order instead of sorting, so a comparison also checks the order
    // of the rows.
    std::vector<int> Generations() const {
        std::vector<int> out;
        for (auto* r : viewer->rows()) out.push_back(r->generation());
        return out;
    }
    // Follows the child order of the row's object and skips children that are not cards. A card
    // without a life log gives -999, so it shows up as a mismatch instead of going unnoticed.
    std::vector<int32_t> IdsInRow(int generation) const {
        std::vector<int32_t> out;
        for (auto* r : viewer->rows())
            if (r->generation() == generation)
                for (size_t i = 0; i < r->gameObject().childCount(); ++i)
                    if (auto* c = r->gameObject().GetChild(i)->GetComponent<PersonElementController>())
                        out.push_back(c->lifeLog() ? c->lifeLog()->playerId : -999);
        return out;
    }
    // A missing card is recorded as a failure and reads as empty text, so the searches that follow
    // fail too instead of reading through null.
    std::string Desc(int32_t id) const {
        auto* c = viewer->FindCard(id);
        EXPECT_NE(c, nullptr) << "no card of " << id;
        return c ? c->description() : "";
    }
    // A hidden label reads as empty, so a test sees only what the user would see, not text left in
    // a label that is switched off.
    std::string Header() const { return viewer->headerText->gameObject().activeInHierarchy() ? viewer->headerText->text : ""; }
    std::string Error() const { return viewer->errorText->gameObject().activeInHierarchy() ? viewer->errorText->text : ""; }
    // Needs both conditions: the header alone may lack the loading text before any row exists, and
    // rows can exist while loading goes on. More cards may still come in afterwards, so tests that
    // need a certain card wait for it separately.
    bool Settled(size_t rows) {
        return PumpUntil([&] { return viewer->rows().size() >= rows && Header().find("loading") == std::string::npos; });
    }
    Host host;
    LineageUIController* viewer = nullptr;
};

TEST_F(LineageViewerTest, ShowsSixGenerationsAroundTheLifeWithCardsCurvesAndTexts) {
    game::LocalRecordsManager::instance().AddLifeKey(1, kServer, "20");
    MakeViewer();
    viewer->DisplaySelf();
    ASSERT_TRUE(Settled(6));
    // The walk ends: the descendants, the first ancestor with its children, the killer's name.
    ASSERT_TRUE(PumpUntil([&] {
        auto* c = viewer->FindCard(111);
        return c && c->description().find("Hal Ember ID131") != std::string::npos && viewer->FindCard(152);
    }));
    Step(3);
    EXPECT_EQ(Generations(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(IdsInRow(2), (std::vector<int32_t>{1, 111, 112})) << "cards by player id, left to right";
    EXPECT_EQ(IdsInRow(6), (std::vector<int32_t>{152}));
    // Finding the prefix at position 0 is a starts-with check; the date after it is left open
    // because the clock follows the real day.
    EXPECT_EQ(Header().rfind("You were born as Joy Ember on Local Server on ", 0), 0u) << Header();
    EXPECT_EQ(viewer->focusPlayerId(), 1);
    // The line of ancestors starts with the life itself and ends with the topmost one.
    EXPECT_EQ(*viewer->originLineage(), (std::vector<int32_t>{1, 100}));

    // Curves join neighbouring rows only; a parent whose children are not shown gets a stub.
    for (auto [p, c] : {std::pair{100, 1}, {100, 112}, {1, 120}, {120, 130}, {130, 140}, {140, 152}})
        EXPECT_TRUE(viewer->BothExist(p, c)) << p << " to " << c;
    // Life 122 is a child of 112, but only the descendants of the displayed life are loaded, so
    // this pair has no curve.
    EXPECT_FALSE(viewer->BothExist(112, 122)) << "the other branch's descendants are not fetched";
    // A child id of -1 is the key of a stub: the parent has children, but none of them has a card.
    EXPECT_TRUE(viewer->BothExist(112, -1)) << "a stub below 112, whose child is not shown";
    auto* curve = viewer->curves().at(LineageUIController::ToKey(100, 1)).get();
    ASSERT_NE(curve, nullptr);
    EXPECT_GE(curve->points().size(), 2u);
    // Screen y grows upward here, so the curve's first point, at the parent, has the larger y.
    EXPECT_GT(curve->points().front().y, curve->points().back().y) << "from the parent above down to the child";
    size_t lines = 0;
    // Each comparison adds 0 or 1; six is the number of parent and child pairs checked above.
    for (auto& d : eng().renderer()->lastFrameDraws()) lines += d.what == "polyline";
    EXPECT_GE(lines, 6u) << "the curves are drawn";

    // A name and last words that hold rich-text tags show as text, the bad word starred.
    auto* red = viewer->FindCard(112);
    ASSERT_NE(red, nullptr);
    // Stripping removes the viewer's own formatting. Tags still present afterwards were shown as
    // text, which is what the name and the last words must be. The bad word has five letters and
    // gives five stars.
    const std::string shown = engine::ui::StripRichText(red->description());
    EXPECT_NE(shown.find("<color=red>Red</color> Dot Ember ID112"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"You ***** <b>bold</b>\""), std::string::npos) << shown;
    // Ages and ends.
    const std::string first = Desc(100);
    EXPECT_NE(first.find("60 years old"), std::string::npos) << first;
    EXPECT_NE(first.find("Died from old age"), std::string::npos);
    EXPECT_NE(first.find("\"Keep the fire going\""), std::string::npos);
    EXPECT_NE(Desc(121).find("Starved to death"), std::string::npos) << "59.9 is not old age";
    const std::string self = Desc(1);
    EXPECT_NE(self.find("Still alive"), std::string::npos) << self;
    // These ages hold because the fixture sets the clock to the real time at the service's start;
    // with another start the age and the birth text would both shift.
    EXPECT_NE(self.find("50 years old"), std::string::npos) << self;
    EXPECT_NE(self.find("Born 50 years ago"), std::string::npos) << self;
    // Read without stripping, because these tags are the viewer's own colouring of the line and
    // not part of a name.
    EXPECT_NE(Desc(111).find("<color=red>Killed by Hal Ember ID131</color>"), std::string::npos);
    const std::string cjk = Desc(120);
    EXPECT_NE(cjk.find("我们的家在河边\n那棵大树下面"), std::string::npos) << "long CJK last words are broken into lines: " << cjk;
    // Preview persons at their ages; a living person's card offers observing.
    ASSERT_NE(viewer->FindCard(1)->personObj(), nullptr);
    // The tolerance of half a year leaves room for the game time that passes while the test pumps
    // frames.
    EXPECT_NEAR(viewer->FindCard(1)->personObj()->currentAge(), 50.f, 0.5f);
    EXPECT_TRUE(viewer->FindCard(1)->observeButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(viewer->FindCard(100)->observeButton->gameObject().activeInHierarchy());
    Shot("viewer");

    // A tap on a card moves the focus there: its kinship label shows, and its killer button.
    Click(viewer->FindCard(111)->personButton->gameObject().GetComponent<engine::ui::RectTransform>()
              ? &viewer->FindCard(111)->personButton->gameObject()
              : nullptr);
    // Waits for the label as well as the focus, since the focus alone does not show that the
    // kinship text has been filled in.
    ASSERT_TRUE(PumpUntil([&] { return viewer->focusPlayerId() == 111 && !viewer->FindCard(111)->kinshipLabel().empty(); }));
    EXPECT_TRUE(viewer->FindCard(111)->focusIndicator->activeInHierarchy());
    EXPECT_FALSE(viewer->FindCard(1)->focusIndicator->activeInHierarchy());
    EXPECT_TRUE(viewer->FindCard(111)->killerButton->gameObject().activeInHierarchy());
    // The focus is on 111 by now, so this also checks that the button acts for its own card's
    // life. The host must get the server id in its encoded form.
    Click(&viewer->FindCard(1)->observeButton->gameObject());
    ASSERT_EQ(host.observed.size(), 1u);
    EXPECT_EQ(host.observed[0], (std::pair<int, std::string>{1, kServer}));
}

TEST_F(LineageViewerTest, AReplyThatArrivesAfterTheUserMovedOnIsDropped) {
    game::LocalRecordsManager::instance().AddLifeKey(112, kServer, "20");
    // The key added last counts as the newest, so DisplaySelf starts with life 1 and one LastSelf
    // leads to 112.
    game::LocalRecordsManager::instance().AddLifeKey(1, kServer, "20");
    // Delays one action for life 1 only, so the replies for 112 overtake it.
    Control("mode=slow&seconds=2&player=1&action=get_single_lifelog");
    MakeViewer();
    viewer->DisplaySelf();  // the newest life, whose reply is slow
    EXPECT_EQ(viewer->originPlayerId(), 1);
    Step(2);
    viewer->LastSelf();
    viewer->DisplaySelf();
    EXPECT_EQ(viewer->originPlayerId(), 112);
    ASSERT_TRUE(Settled(4));
    // Past the slow reply: nothing of life 1's own tree is there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    // The condition is nothing but elapsed time, so this pumps frames for three seconds. That
    // outlasts the two-second delay and gives the late reply its chance to be worked in wrongly.
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    // The opening bracket of the name sits inside noparse tags, which keeps the rest of the tag
    // from taking effect.
    EXPECT_EQ(Header().rfind("You were born as <noparse><</noparse>color=red>Red", 0), 0u) << Header();
    EXPECT_EQ(viewer->focusPlayerId(), 112);
    EXPECT_EQ(viewer->FindCard(120), nullptr) << "life 1's descendants came with its dropped reply";
    EXPECT_NE(viewer->FindCard(150), nullptr) << "112's own descendants are there";
}

TEST_F(LineageViewerTest, ARefusedEmptyOrFailedFirstReplyShowsItsMessage) {
    struct Row {
        const char* mode;
        const char* error;
        // A refusal is a final answer and offers no retry; an empty or broken reply does.
        bool retry;
    } rows[] = {
        {"refused", "Data requested is currently not available.", false},
        {"empty", "<color=red>Unknown error occurred</color>", true},
        {"status500", "<color=red>Network error occurred</color>", true},
        {"nonjson", "<color=red>Network error occurred</color>", true},
    };
    // One viewer serves all the rows, so the wait for an error text relies on DisplayOther
    // clearing the text of the row before.
    MakeViewer();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        Control("clear=1");
        Control(std::string("mode=") + r.mode + "&player=112");
        engine::LogCapture log;
        viewer->DisplayOther(112, kServer, "20");
        ASSERT_TRUE(PumpUntil([&] { return !Error().empty(); }));
        EXPECT_EQ(Error(), r.error);
        EXPECT_EQ(Header(), "");
        EXPECT_EQ(viewer->retryButton->gameObject().activeInHierarchy(), r.retry);
        // Only a bad status or an unreadable body is logged as a failed request; refused and empty
        // replies are well-formed and must not be.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "lineage request failed: "), std::string(r.mode) == "status500" ||
                                                                                      std::string(r.mode) == "nonjson");
    }
    // The retry asks again, and now the life is there.
    Control("clear=1");
    Click(&viewer->retryButton->gameObject());
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(Header().rfind("The player was born as ", 0), 0u) << Header();
    EXPECT_EQ(Error(), "");
}

TEST_F(LineageViewerTest, PagingThroughTheUsersOwnLivesStopsAtBothEnds) {
    MakeViewer();
    EXPECT_EQ(Header(), "You have not played any game yet.");
    // The keys arrive after the viewer was shown, and the index must still follow them: three
    // lives have the indexes 0 to 2.
    for (int id : {1, 112, 140}) game::LocalRecordsManager::instance().AddLifeKey(id, kServer, "20");
    EXPECT_EQ(viewer->lifeKeyIndex(), 2) << "the newest life first";
    viewer->NextSelf();
    EXPECT_EQ(viewer->lifeKeyIndex(), 2);
    viewer->LastSelf();
    viewer->LastSelf();
    // Starting from 2, the three steps give 1, 0 and 0 again, so the last one tests the lower end.
    viewer->LastSelf();
    EXPECT_EQ(viewer->lifeKeyIndex(), 0);
    viewer->DisplaySelf();
    EXPECT_EQ(viewer->originPlayerId(), 1);
    // Showing a killer leaves the user's own lives. The index is 0 with two newer lives above it,
    // so NextSelf would move it to 1 if paging were still on.
    viewer->DisplayKiller(131, kServer, "20");
    viewer->NextSelf();
    EXPECT_EQ(viewer->lifeKeyIndex(), 0) << "paging only in the user's own lives";
    ASSERT_TRUE(Settled(2));
    EXPECT_EQ(Header().rfind("<color=red>The killer</color> was born as Hal Ember", 0), 0u) << Header();
}

}  // namespace
