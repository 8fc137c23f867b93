// The clip editor's file list over a real store in a folder of the build's test output, driven by the pointer:
// topping up to fifteen clips, selection requests answered as the editor answers them, reordering by dragging a
// row's handle (saved at once, there after a restart), deleting behind the confirm alert, saves that give the
// selected clip a new guid, clips that do not decode, and the speech size rewrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Singleton.h"
#include "core/ui/PointerEventDetector.h"
#include "customanim/AnimationFileRowController.h"
#include "customanim/CustomAnimData.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "customanim/CustomAnimTemplates.h"
#include "customanim/StoredNames.h"
#include "customanim/TrackPayloads.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "support/UiFixture.h"

using namespace game;
using Row = AnimationFileRowController;
namespace fs = std::filesystem;

namespace {

// The folder is named after the running test, so two tests don't share a store. It is wiped first,
// or clips left by an earlier run would be counted. Because of that wipe it is called from SetUp
// and not from Start, which Restart uses as well.
std::string StoreFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(testsupport::TestOutputFile("customanim-filelist", info->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// SetUp makes the folder once and Start builds everything on top of it, so a test can take the
// engine, store and panel down and bring them up again on the same files. Tests act through the
// pointer or the panel and then compare the rows with the store, which should agree.
class FileListTest : public testsupport::UiTest {
protected:
    engine::EngineConfig Config() override {
        auto c = testsupport::RenderConfig(720, 1280);
        // The folder has to be filled in before the engine is configured, which is why SetUp
        // assigns it ahead of Start.
        c.dataDir = folder;
        return c;
    }
    void SetUp() override {
        folder = StoreFolder();
        Start();
    }
    // A process on the store's folder: the engine, the store (without the default clips) and the editor's
    // panel, whose selection requests are answered as the editor does: select, then close.
    void Start() {
        UiTest::SetUp();
        // Set before the store is initialized. With the default clips installed, the counts and
        // the first selected clip that the tests expect would no longer hold.
        eng().prefs().SetInt(CustomAnimManager::kInstalledPreference, 1);
        store = CustomAnimManager::Instance();
        store->Initialize();
        RegisterCustomAnimTemplates();
        auto* made = engine::ui::InstantiateUnder("CustomAnimFileList", root);
        ASSERT_NE(made, nullptr);
        panel = made->GetComponent<CustomAnimSelectionUIController>();
        ASSERT_NE(panel, nullptr);
        // The request is noted before editorAnswers is looked at, so a request the editor leaves
        // unanswered is still counted. A request without a row is noted as "none".
        subs += panel->trySelectAnimationEvent.Subscribe([this](Row* row) {
            requests.push_back(row ? row->guid : "none");
            if (!editorAnswers) return;
            panel->SelectAnimation(row);
            panel->SetOpen(false);
        });
        subs += panel->selectedChangedEvent.Subscribe([this] { ++changes; });
    }
    void Restart() {
        // The subscriptions go before the engine that holds the panel, and the singletons go last,
        // so Start gets a store that has to read its clips from the folder. The folder itself is
        // left alone, and requests keeps what it already holds.
        subs.Clear();
        m_engine.reset();
        ResetSingletons();
        Start();
    }
    void TearDown() override {
        subs.Clear();
        UiTest::TearDown();
        ResetSingletons();
    }
    // An empty guid asks the store for a new clip. The clips are named from c1 upwards and the
    // guids come back in the same order, so guids[1] belongs to "c2".
    std::vector<std::string> Save(int n) {
        std::vector<std::string> guids;
        for (int i = 1; i <= n; ++i)
            guids.push_back(store->SaveAnimation("", AnimDataPack{}.SerializeToBytes(), "v2", "c" + std::to_string(i)));
        return guids;
    }
    void Open() {
        panel->SetOpen(true);
        // Clicks are aimed at screen positions and the colour checks read the last frame, so the
        // opened list gets two frames before a test uses it.
        Step(2);
    }
    // The rows come in the order of the list's children. While a row is dragged, the placeholder
    // in its stead has no row component and gives a null entry, so callers that may run during a
    // drag must check for it. Fetch the rows again after a reorder, since the indices of an older
    // vector no longer match the list.
    std::vector<Row*> Rows() {
        std::vector<Row*> out;
        auto* list = panel->fileListRoot.get();
        for (size_t i = 0; i < list->childCount(); ++i) out.push_back(list->GetChild(i)->GetComponent<Row>());
        return out;
    }
    // A placeholder shows up as "<space>", which lets a test state where the gap is during a drag.
    // A clip without a name gives an empty string instead.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (auto* r : Rows()) out.push_back(r ? r->fileName() : "<space>");
        return out;
    }
    std::vector<std::string> StoreNames() { return testsupport::StoredNames(*store); }
    std::vector<std::string> RowGuids() {
        std::vector<std::string> out;
        // Reads each row without a null check, so it is not for use during a drag.
        for (auto* r : Rows()) out.push_back(r->guid);
        return out;
    }
    // A count and not a yes or no: 0 means the clip is gone, and a guid listed twice would show as
    // 2.
    int Holds(const std::string& guid) {
        const auto all = store->animGuids();
        return static_cast<int>(std::count(all.begin(), all.end(), guid));
    }
    engine::Vec2 HandleOf(Row* row) { return ScreenOf(&row->dragHandle->gameObject()); }
    // Finds the button by its object name within the dialog layer. The result is null when that
    // layer or the button does not exist, so call it while the alert is shown.
    engine::GameObject* AlertButton(const std::string& label) {
        auto* dialogs = engine::ui::OverlayRoot(engine::ui::OverlayLayer::Dialogs);
        return dialogs ? dialogs->FindDescendant(label) : nullptr;
    }
    // Whether the last frame drew the text with ink of the colour (some pixel of its glyphs close to it).
    bool DrewIn(const std::string& text, engine::Color ink) {
        engine::Image shot;
        if (!eng().renderer()->ReadPixels(shot)) return false;
        // The draw list says where the text went and the screenshot says what colour arrived
        // there, so both must come from the same frame.
        for (auto& d : eng().renderer()->lastFrameDraws()) {
            if (d.what != text) continue;
            for (int y = static_cast<int>(d.screen.y); y < static_cast<int>(d.screen.yMax()); ++y)
                for (int x = static_cast<int>(d.screen.x); x < static_cast<int>(d.screen.xMax()); ++x) {
                    const engine::Color c = shot.PixelAt(x, y);
                    // Each channel may be off by less than 0.15, since smoothed glyph edges blend
                    // with the background. A red of 0.9 passes for 1.0, while 0.8 does not. One
                    // matching pixel within the text's rectangle is enough.
                    if (std::abs(c.r - ink.r) < 0.15f && std::abs(c.g - ink.g) < 0.15f && std::abs(c.b - ink.b) < 0.15f)
                        return true;
                }
        }
        return false;
    }

    std::string folder;
    // Fetched from the singleton and not owned. ResetSingletons ends its use, and Start fetches it
    // again.
    CustomAnimManager* store = nullptr;
    CustomAnimSelectionUIController* panel = nullptr;
    engine::SubscriptionSet subs;
    // One entry for each selection request since the last clear, in the order they came.
    std::vector<std::string> requests;
    int changes = 0;
    // Set to false to play an editor that holds on to its current selection: the request is
    // recorded and nothing else happens.
    bool editorAnswers = true;
};

}  // namespace

TEST_F(FileListTest, TopsTheStoreUpToFifteenClipsAndSelectsAgainWhatWasSelected) {
    const auto guids = Save(3);
    panel->Initialize();
    EXPECT_EQ(panel->selectedGuid(), guids[0]);  // the store's first clip
    Open();
    Click(&Rows()[1]->gameObject());
    EXPECT_EQ(requests, (std::vector<std::string>{guids[1]}));
    EXPECT_EQ(panel->selectedGuid(), guids[1]);
    EXPECT_FALSE(panel->open());  // the editor closes the panel on its answer

    requests.clear();
    changes = 0;
    panel->FillupFileCapacity();
    // Three clips are there, so 15 - 3 = 12 are added, and each one first asks the editor to let
    // go of its selection. The return to the clip selected before adds no request.
    EXPECT_EQ(requests, std::vector<std::string>(12, "none"));
    EXPECT_EQ(store->permanentCount(), 15);
    EXPECT_EQ(panel->selectedGuid(), guids[1]);
    EXPECT_EQ(panel->selectedName(), "c2");
    Open();
    std::vector<std::string> expected{"c1", "c2", "c3"};
    // Pads the three names with twelve empty strings, as the added clips have no name.
    expected.resize(15, "");
    EXPECT_EQ(Labels(), expected);
    EXPECT_EQ(StoreNames(), expected);
    EXPECT_EQ(RowGuids()[1], guids[1]);
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(Rows()[i]->selected(), i == 1) << i;
    // The selected name is drawn red, the others black.
    EXPECT_TRUE(DrewIn("c2", Row::kSelectedColor));
    // The opposite colour is checked too. Without it, a name drawn in both colours, or a tolerance
    // too wide to tell them apart, would pass.
    EXPECT_FALSE(DrewIn("c2", Row::kPlainColor));
    EXPECT_TRUE(DrewIn("c1", Row::kPlainColor));
    EXPECT_FALSE(DrewIn("c1", Row::kSelectedColor));
    // Kept for a look: build/test-output/customanim-filelist/fifteen.png.
    EXPECT_TRUE(eng().renderer()->SaveScreenshot(testsupport::TestOutputFile("customanim-filelist", "fifteen.png")));

    // Full: a second top-up adds nothing; the selected row asks for nothing when clicked.
    requests.clear();
    panel->FillupFileCapacity();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(store->permanentCount(), 15);
    Open();
    // Clicking the selected row raises no request, so the answer that closes the panel never runs.
    // That is why the panel is still open here and needs its close button.
    Click(&Rows()[1]->gameObject());
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(panel->open());
    Click(&panel->closeButton->gameObject());
    EXPECT_FALSE(panel->open());
}

// There is no earlier selection to go back to, so the clip added last stays selected. The panel is
// not opened until the top-up is done, which shows that adding clips does not depend on a visible
// list.
TEST_F(FileListTest, AnEmptyStoreGetsFifteenEmptyClipsWhileHiddenTheLastOneSelected) {
    panel->Initialize();
    EXPECT_FALSE(panel->selectedValid());
    panel->FillupFileCapacity();
    EXPECT_EQ(store->permanentCount(), 15);
    EXPECT_EQ(panel->selectedGuid(), store->animGuids().back());
    Open();
    ASSERT_EQ(Rows().size(), 15u);
    EXPECT_TRUE(Rows()[14]->selected());
    // The colours are read from the labels themselves, since this selection was made while the
    // list was hidden.
    EXPECT_TRUE(SameColor(Rows()[14]->nameLabel->color, Row::kSelectedColor));
    EXPECT_TRUE(SameColor(Rows()[13]->nameLabel->color, Row::kPlainColor));
}

TEST_F(FileListTest, AnEditorThatKeepsItsSelectionGetsNoClipOverwritten) {
    const auto guids = Save(2);
    panel->Initialize();
    // The first clip stays selected because the request is not answered. Saving an empty clip now
    // would go into the selected one and replace c1, so the top-up has to stop after a single
    // request with the count still at 2.
    editorAnswers = false;
    panel->FillupFileCapacity();
    EXPECT_EQ(requests, (std::vector<std::string>{"none"}));
    EXPECT_EQ(store->permanentCount(), 2);
    std::string raw, version, name;
    ASSERT_TRUE(store->LoadAnimation(guids[0], raw, version, name));
    EXPECT_EQ(name, "c1");
}

TEST_F(FileListTest, DraggingAHandleReordersTheListAndTheStoreAtOnce) {
    const auto guids = Save(5);
    panel->Initialize();
    Open();
    auto rows = Rows();
    // Taken before the drag starts, because the first row moves down to make room and its handle
    // would then give another position.
    const engine::Vec2 first = HandleOf(rows[0]);
    // The third row's handle dragged above the first row, held there.
    Press(HandleOf(rows[2]));
    // The dragged row follows the pointer, so its handle is looked up again at each step. The last
    // step has a factor of 6/6 = 1 and ends exactly 20 above the first handle, wherever the row is
    // by then.
    for (int i = 1; i <= 6; ++i) MoveTo(engine::Vec2::Lerp(HandleOf(rows[2]), first - engine::Vec2{0, 20}, i / 6.0f));
    EXPECT_EQ(panel->dragged(), rows[2]);
    // The dragged row leaves the list for the overlay and a placeholder keeps its slot, so the
    // list still has five children.
    EXPECT_EQ(rows[2]->gameObject().parent(), panel->overlayRoot.get());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"<space>", "c1", "c2", "c4", "c5"}));
    EXPECT_TRUE(eng().renderer()->SaveScreenshot(testsupport::TestOutputFile("customanim-filelist", "dragging.png")));
    // A second drag is refused while this one goes on.
    EXPECT_FALSE(panel->TryStartShuffle(rows[4]));
    Release(first - engine::Vec2{0, 20});
    EXPECT_EQ(panel->dragged(), nullptr);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"c3", "c1", "c2", "c4", "c5"}));
    // Compared right after the release, before the slide is stepped through: the store's order
    // must not wait for the animation.
    EXPECT_EQ(StoreNames(), Labels());
    EXPECT_TRUE(requests.empty());  // a drag is no click

    // The rows that made room slide back into their slots.
    Step(12);
    for (auto* r : Rows()) {
        // A row's visual part can be away from its row while it slides. Once it rests it must be
        // back under its own row with no offset, or later clicks and drags would aim at the wrong
        // place.
        EXPECT_EQ(r->visualRoot->parent(), &r->gameObject());
        EXPECT_EQ(engine::ui::RectOf(r->visualRoot.get())->anchoredPosition, (engine::Vec2{0, 0}));
    }
    EXPECT_EQ(panel->overlayRoot->childCount(), 0u);

    // The first row dragged down below the third: (c1, c2, c3, ...).
    rows = Rows();
    // The list starts as c3, c1, c2, c4, c5. Letting go 10 below the handle of c2 puts c3 right
    // after it, which restores the numbered order.
    Drag(HandleOf(rows[0]), HandleOf(rows[2]) + engine::Vec2{0, 10}, 8);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));
    // Down to the last place (once the rows have slid into their slots): appended.
    Step(12);
    rows = Rows();
    // Row 1 is c2. It is dropped 40 below the last handle, past all the other rows, so it goes to
    // the end.
    Drag(HandleOf(rows[1]), HandleOf(rows[4]) + engine::Vec2{0, 40}, 10);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"c1", "c3", "c4", "c5", "c2"}));

    // The new store knows nothing but the files in the folder, so the order it reports must have
    // been written by the drags.
    Restart();
    EXPECT_EQ(StoreNames(), (std::vector<std::string>{"c1", "c3", "c4", "c5", "c2"}));
}

TEST_F(FileListTest, DeletingAsksFirstAndSelectsTheNeighbour) {
    // Starts with a full list, so each deletion leaves exactly one place for the top-up to fill.
    const auto guids = Save(15);
    panel->Initialize();
    Open();
    // The last row selected, then its delete button.
    Click(&Rows()[14]->gameObject());
    // The click selected the row and the editor's answer closed the panel, so it has to be opened
    // again before the delete button can be clicked.
    Open();
    ASSERT_EQ(panel->selectedGuid(), guids[14]);
    Click(&Rows()[14]->deleteButton->gameObject());
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    for (const char* text : {"This will delete the file!", "Cancel", "Delete"}) EXPECT_TRUE(Drew(text)) << text;
    Click(AlertButton("Cancel"));
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_EQ(store->animGuids(), guids);
    // The back key dismisses the alert too.
    Click(&Rows()[14]->deleteButton->gameObject());
    Key(engine::Key::Escape);
    Step();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_EQ(store->animGuids(), guids);

    Click(&Rows()[14]->deleteButton->gameObject());
    // Cleared after the delete button is pressed, so what follows comes from the confirmed
    // deletion and its top-up alone.
    requests.clear();
    changes = 0;
    Click(AlertButton("Delete"));
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    // The row above is selected; an empty clip takes the freed place at the end, and the selection returns.
    EXPECT_EQ(panel->selectedGuid(), guids[13]);
    EXPECT_EQ(requests, (std::vector<std::string>{"none"}));
    EXPECT_EQ(store->permanentCount(), 15);
    EXPECT_EQ(Holds(guids[14]), 0);
    Open();
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 15u);
    EXPECT_EQ(labels[13], "c14");
    EXPECT_EQ(labels[14], "");
    EXPECT_TRUE(fs::exists(folder));

    // A selected row in the middle: the next one is selected.
    Click(&Rows()[5]->gameObject());
    Open();
    Click(&Rows()[5]->deleteButton->gameObject());
    Click(AlertButton("Delete"));
    // After guids[5] is gone, guids[6] moves up into row 5, which is why the label checked below
    // at that index is "c7".
    EXPECT_EQ(panel->selectedGuid(), guids[6]);
    Open();
    EXPECT_EQ(Labels()[5], "c7");
    EXPECT_EQ(Labels().size(), 15u);
}

TEST_F(FileListTest, DeletingTheOnlyClipSelectsNothingBeforeTheTopUp) {
    const auto guids = Save(1);
    panel->Initialize();
    Open();
    std::vector<std::string> selectedOnChange;
    // Notes the selection at each change. The top-up that follows the deletion selects other
    // clips, so the first entry is the one that shows the state right after the deletion.
    auto sub = panel->selectedChangedEvent.Subscribe([&] { selectedOnChange.push_back(panel->selectedGuid()); });
    Click(&Rows()[0]->deleteButton->gameObject());
    Click(AlertButton("Delete"));
    ASSERT_FALSE(selectedOnChange.empty());
    EXPECT_EQ(selectedOnChange.front(), "");
    EXPECT_EQ(store->permanentCount(), 15);
    EXPECT_EQ(Holds(guids[0]), 0);
}

TEST_F(FileListTest, SavesGiveTheSelectedClipANewGuidOrMakeANewSelectedClip) {
    const auto guids = Save(2);
    panel->Initialize();
    Open();
    AnimDataPack pack;
    pack.kind = ECustomAnimKind::Jump;
    panel->SetSelectedDataPack(pack, std::string("hello"));
    // A save replaces the clip under a fresh guid, so a guid kept from before the save no longer
    // names it. Read the guid from the panel again after saving.
    const std::string saved = panel->selectedGuid();
    EXPECT_NE(saved, guids[0]);
    // Checked before the list is opened again: the existing row takes over the new guid and keeps
    // its place.
    EXPECT_EQ(Rows()[0]->gameObject().name(), saved);
    Open();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"hello", "c2"}));
    AnimDataPack read;
    std::string name;
    ASSERT_TRUE(panel->GetSelectedDataPack(read, name));
    EXPECT_EQ(read.kind, ECustomAnimKind::Jump);
    EXPECT_EQ(name, "hello");

    // Nothing selected: a new clip at the end of the list, selected.
    panel->SelectAnimation(nullptr);
    EXPECT_FALSE(panel->GetSelectedDataPack(read, name));
    EXPECT_FALSE(panel->selectedValid());
    panel->SetSelectedDataPack(AnimDataPack{}, std::string("third"));
    Open();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"hello", "c2", "third"}));
    EXPECT_EQ(panel->selectedGuid(), store->animGuids().back());
    EXPECT_TRUE(Rows()[2]->selected());
}

TEST_F(FileListTest, AClipThatDoesNotDecodeIsNoData) {
    const auto good = Save(1);
    // The two damaged clips fail for different reasons: this one carries the usual version with
    // bytes that make no pack, the next one a version the other clips don't use.
    const std::string bad = store->SaveAnimation("", std::string("\x93\x01\x02", 3), "v2", "broken");
    const std::string old = store->SaveAnimation("", std::string("\x90", 1), "v9", "unknown form");
    panel->Initialize();
    Open();
    AnimDataPack pack;
    // Jump differs from the Normal of the stored good clip. So the same value shows first that a
    // failed read left the pack untouched, and at the end that a good read replaced it.
    pack.kind = ECustomAnimKind::Jump;
    std::string name;
    for (size_t i : {1u, 2u}) {
        Click(&Rows()[i]->gameObject());
        EXPECT_FALSE(panel->GetSelectedDataPack(pack, name)) << i;
        EXPECT_EQ(pack.kind, ECustomAnimKind::Jump) << "the pack is left as it was";
        // Each click selects a row and thereby closes the panel, so it is opened again for the
        // next one.
        Open();
    }
    EXPECT_EQ(panel->selectedGuid(), old);
    Click(&Rows()[0]->gameObject());
    EXPECT_TRUE(panel->GetSelectedDataPack(pack, name));
    EXPECT_EQ(pack.kind, ECustomAnimKind::Normal);
    (void)bad;
}

TEST_F(FileListTest, TheSpeechSizeRewriteTouchesOnlyClipsWithSpeech) {
    SpeechAnimData span;
    span.SetTimeDivident(60);
    span.l = 60;
    span.t = "hi";
    // Starts at 0 so that the 1 expected at the end can only come from the rewrite.
    span.s = 0;
    AnimDataPack pack;
    pack.tracks.push_back({ECustomAnimatable::Speech, TrackPayloads::EncodeSpeech({span})});
    // Saved first, so Initialize selects it. The test can then also check that the selection
    // follows the clip to its new guid.
    const std::string speaking = store->SaveAnimation("", pack.SerializeToBytes(), "v2", "speaks");
    const auto silent = Save(1);
    panel->Initialize();
    ASSERT_EQ(panel->selectedGuid(), speaking);
    panel->RecalibrateTextSize();
    const auto after = store->animGuids();
    ASSERT_EQ(after.size(), 2u);
    // Saving changes a clip's guid, so the guids tell which clips were written: the speaking one
    // has a new guid in the same place, and the silent one keeps its own.
    EXPECT_NE(after[0], speaking);
    EXPECT_EQ(after[1], silent[0]);
    EXPECT_EQ(panel->selectedGuid(), after[0]);
    AnimDataPack read;
    std::string name;
    ASSERT_TRUE(panel->GetSelectedDataPack(read, name));
    EXPECT_EQ(name, "speaks");
    std::vector<SpeechAnimData> spans;
    ASSERT_TRUE(TrackPayloads::DecodeSpeech(read.tracks.at(0).d, spans));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].s, 1);
    // The rewrite decodes and encodes the whole track, so the text must come through unchanged
    // along with the clip's name.
    EXPECT_EQ(spans[0].text(), "hi");
}
