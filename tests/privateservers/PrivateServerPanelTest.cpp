// The lobby's private-server panel and its rows against the local root service, driven by pointer events on a
// headless screen: waiting for the first sync, own and friend tabs, starts with naming, polls and retries, the
// reactions to refusals, shut-down, the game options, the player count and the hand-off of a joined server.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lineage/DeeplinkManager.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyFixture.h"
#include "privateservers/PrivateServerBrowserUIController.h"
#include "privateservers/PrivateServerInfoRowController.h"
#include "privateservers/PrivateServerSettingsUIController.h"
#include "privateservers/RootServiceFixture.h"
#include "privateservers/SetServerNameUIController.h"

using game::EPrivateServerOnline;
using game::PrivateServerBrowserUIController;
using game::PrivateServerInfoRowController;
using game::PrivateServerManager;
using State = PrivateServerInfoRowController::EButtonState;

namespace {

// The tests run the lobby in the headless engine against a local peer that plays the root service.
// A test scripts the peer's replies with Start, fills the registry with Sync, opens the panel
// through its lobby button and steps frames until a row or the peer's recorded queries show what
// it waits for. Sync and Open may come in either order: a panel opened before the first sync shows
// its waiting indicator, one opened after it lists its rows. Rows and manager share the same
// server records, so a test can change a record and watch the row follow.
class PrivateServerPanelTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Language("en");
        // The peer is only made here. Each test starts it with its own scripted replies, and the
        // first test never does, so its sync stays unanswered.
        m_root = std::make_unique<testsupport::RootPeer>();
        game::GameServerManager::CreateIfNotExist();
        // Manager() dereferences the singleton without a check, so it has to exist before a test
        // body runs.
        PrivateServerManager::CreateIfNotExist();
    }
    void TearDown() override {
        // Start hands the engine to the peer, so the peer goes before the base fixture is torn
        // down.
        m_root.reset();
        LobbyTest::TearDown();
    }
    PrivateServerManager& Manager() { return *PrivateServerManager::singleton(); }
    // Steps frames until the condition holds or the time is up. Callers wrap it in ASSERT_TRUE, so
    // a reply that does not come ends the test there instead of failing later on half-finished
    // state.
    bool Until(const std::function<bool()>& pred, double seconds = 20) {
        return testsupport::StepUntil([this] { Step(); }, pred, seconds);
    }
    // Asks for the own servers and steps until the callback comes. The result is not looked at: a
    // refused request ends the wait just as a successful one does.
    void Sync() {
        bool done = false;
        Manager().RetrieveOwnedPrivateServers([&](game::EPrivateServerRequestResult, std::optional<game::UserProfile>) { done = true; });
        ASSERT_TRUE(Until([&] { return done; }));
    }
    // The lobby, then its private-server button.
    PrivateServerBrowserUIController* Open() {
        // The lobby is made once, so a second call, or a test that made its own lobby, keeps the
        // existing one.
        if (!lobby) MakeLobby();
        EXPECT_TRUE(Active("Bottom/PrivateServers"));
        Click(Find("Bottom/PrivateServers"));
        return lobby->privateServerBrowser();
    }
    // Finds a row by the index in its server record, not by its place in the list: in these tests
    // 0 is the solo server and 1 the shared one. Gives null when no row has that index.
    PrivateServerInfoRowController* OwnRow(int index) {
        for (auto& r : lobby->privateServerBrowser()->ownRows())
            if (r && r->serverInfo() && r->serverInfo()->stat1c.index == index) return r.get();
        return nullptr;
    }
    static std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return t ? t->text : "<none>"; }
    engine::GameObject* Button(PrivateServerInfoRowController* row, const char* name) { return row->gameObject().FindChild(name); }
    size_t Toasts(const engine::LogCapture& log, const std::string& text) {
        size_t n = 0;
        // Toasts are read from the log. The whole line must match, and each match adds 1, so the
        // count also shows a toast that came twice.
        for (auto& l : log.lines()) n += l.text == "toast: " + text;
        return n;
    }

    std::unique_ptr<testsupport::RootPeer> m_root;
};

TEST_F(PrivateServerPanelTest, BeforeTheFirstSyncTheIndicatorShowsThenTheAlertAfterFiveSeconds) {
    auto* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_TRUE(panel->waitingScreen());
    panel->Display();  // no second refresh while the indicator shows
    // 4.9 seconds stop just short of the five-second limit, and the 0.3 below bring the sum to
    // 5.2, just past it.
    Seconds(4.9);
    EXPECT_TRUE(panel->waitingScreen());
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    Seconds(0.3);
    EXPECT_FALSE(panel->waitingScreen());
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    // The alert has to go through a frame before its text is among the drawn ones.
    Step();
    const auto drawn = DrawnTexts();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) {
        // Finding the sentence at position 0 is a prefix test, so the alert may go on with more
        // text.
        return t.rfind("Could not retrieve server information.", 0) == 0;
    })) << ::testing::PrintToString(drawn);
    EXPECT_TRUE(panel->ownRows().empty());
    // With no summary from the service the count stays at its dots.
    EXPECT_TRUE(Drew("Private players: ..."));
}

TEST_F(PrivateServerPanelTest, OwnServersAreListedNamedStartedPolledAndJoined) {
    // The first three starts are answered with online 1, which is still preparing. The fourth
    // finds that reply used up and gets the peer's own answer, which brings the server online.
    m_root->Start(eng(), R"([{"path": "ActivatePrivateServer", "online": 1, "times": 3},
                            {"path": "GetSystemSummary", "players": 17, "times": 50}])");
    auto* panel = Open();
    ASSERT_TRUE(panel->waitingScreen());
    Sync();
    Step();
    EXPECT_FALSE(panel->waitingScreen());
    ASSERT_EQ(panel->ownRows().size(), 2u);
    auto* solo = OwnRow(0);
    auto* shared = OwnRow(1);
    ASSERT_TRUE(solo && shared);
    EXPECT_EQ(TextOf(solo->serverNameText), "My Solo Play Server");
    EXPECT_EQ(solo->GetButtonState(solo->getLinkButton), State::ERemoved);
    // The days left, rounded up, by the client's clock.
    const double left = (double(solo->serverInfo()->stat1c.expireTime) * 1000.0 -
                         double(eng().time().UtcNowMillis())) / 86400000.0;
    // The expiry is in seconds and the clock in milliseconds, hence the factor 1000 and the
    // division by the 86,400,000 milliseconds of a day. With 2.25 days left the row reads 3, with
    // exactly 2 it reads 2.
    EXPECT_EQ(TextOf(solo->expireTimeText), std::to_string(int(std::ceil(float(left)))));
    // Never run: start pressable, join and options disabled, the share button disabled until it has a name.
    EXPECT_EQ(shared->GetButtonState(shared->activateButton), State::EPressable);
    EXPECT_EQ(shared->GetButtonState(shared->joinGameButton), State::EDisabled);
    EXPECT_EQ(shared->GetButtonState(shared->settingsButton), State::EDisabled);
    EXPECT_EQ(shared->GetButtonState(shared->getLinkButton), State::EDisabled);
    EXPECT_EQ(shared->GetButtonState(shared->shutdownButton), State::ERemoved);
    ASSERT_TRUE(Until([&] { return Drew("Private players: 17"); }));

    // Its first start asks for a name first.
    Click(Button(shared, "Start"));
    auto* dialog = panel->gameObject().GetComponentInChildren<game::SetServerNameUIController>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->okButton->interactable);
    EXPECT_TRUE(Drew("Type up to 20 characters"));
    // The click puts the focus on the field, so that the typed text goes there.
    Click(&dialog->nameInputField->gameObject());
    Type("Our Hearth");
    ASSERT_TRUE(dialog->okButton->interactable);
    Click(&dialog->okButton->gameObject());
    // The row is busy from the press on, before any reply has come, and stays so through all the
    // repeated starts.
    EXPECT_TRUE(shared->busy());
    // Preparing three times, then running: four starts, the later ones a second apart.
    ASSERT_TRUE(Until([&] { return shared->serverInfo()->dynamic->online == EPrivateServerOnline::Online; }));
    auto starts = m_root->Queries("ActivatePrivateServer");
    ASSERT_EQ(starts.size(), 4u);
    // Only the first start carries the name, in Base64, and asks for a new login code with reset.
    // The three that follow send an empty name.
    EXPECT_EQ(starts[0]["query"]["serverName"], engine::Base64Encode("Our Hearth"));
    EXPECT_EQ(starts[0]["query"]["reset"], "1");
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(starts[i]["query"]["serverName"], "") << i;
    EXPECT_FALSE(shared->busy());
    // The row's texts and buttons are checked after one more frame, which lets them catch up with
    // the changed record.
    Step();
    EXPECT_EQ(TextOf(shared->serverNameText), "Our Hearth");
    EXPECT_EQ(shared->GetButtonState(shared->joinGameButton), State::EPressable);
    EXPECT_EQ(shared->GetButtonState(shared->shutdownButton), State::EPressable);
    EXPECT_EQ(shared->GetButtonState(shared->activateButton), State::ERemoved);
    EXPECT_EQ(TextOf(shared->serverLoadText), "1 / 40");

    // Joining hands the record to the game session through the lobby and closes the panel.
    Click(Button(shared, "Join"));
    // This compares the record itself, not its contents: the game session gets the same object
    // that the row shows.
    EXPECT_EQ(game::GameServerManager::singleton()->privateServer, shared->serverInfo());
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

// The share button of a running own server shares an invitation with the sharing user's id as the owner's; a
// server without a name offers none.
TEST_F(PrivateServerPanelTest, AnOwnServersInvitationIsSharedWithTheUsersId) {
    const std::string capture = testsupport::TestOutputFile("privateservers", "invitations.jsonl");
    // The file may be left from an earlier run, and its old lines would count as shares of this
    // one.
    std::filesystem::remove(capture);
    // With this setting the shared links land in the file, one JSON object per line, where the
    // test can read them back.
    eng().prefs().SetOverride(game::SettingDeepLinkService::kShareFileSetting, capture);
    game::DeeplinkManager::CreateIfNotExist();
    m_root->Start(eng(), R"([{"path": "ActivatePrivateServer", "online": 1, "times": 1}])");
    auto* panel = Open();
    Sync();
    Step();
    auto* shared = OwnRow(1);
    ASSERT_TRUE(shared);
    // Reads the file anew at each call. A file that does not exist yet gives an empty list, which
    // is how nothing shared looks.
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(capture);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    ASSERT_EQ(shared->GetButtonState(shared->getLinkButton), State::EDisabled);
    Click(Button(shared, "Invite"));
    EXPECT_TRUE(lines().empty()) << "a server without a name is not shared";

    Click(Button(shared, "Start"));
    auto* dialog = panel->gameObject().GetComponentInChildren<game::SetServerNameUIController>();
    ASSERT_NE(dialog, nullptr);
    Click(&dialog->nameInputField->gameObject());
    Type("Our Hearth");
    Click(&dialog->okButton->gameObject());
    ASSERT_TRUE(Until([&] { return shared->serverInfo()->dynamic->online == EPrivateServerOnline::Online; }));
    Step();
    ASSERT_EQ(shared->GetButtonState(shared->getLinkButton), State::EPressable);
    auto& stat = shared->serverInfo()->stat1c;
    // The record now names another owner, so the link can only hold the user's id if sharing puts
    // it in. Without this change the check could pass on an id copied from the record.
    stat.ownerUid = "someone-else";
    engine::LogCapture log;
    Click(Button(shared, "Invite"));
    const auto sent = lines();
    ASSERT_EQ(sent.size(), 1u);
    // The ordered JSON type keeps the keys as they were written. The plain one would sort them,
    // and the order of the keys could not be checked.
    const auto link = nlohmann::ordered_json::parse(sent[0]);
    std::vector<std::string> keys;
    for (auto& [k, v] : link.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "action", "serverId", "ownerUid", "privateType", "loginCode",
                                              "serverName"}));
    EXPECT_EQ(link["version"], "v1");
    EXPECT_EQ(link["action"], "privateServer");
    EXPECT_EQ(link["ownerUid"], testsupport::RootPeer::kUid);
    EXPECT_EQ(link["serverId"], stat.serverId);
    EXPECT_EQ(link["privateType"], "independent_2");
    // Two empty codes would also be equal in the next check, so the code is first shown to be
    // there.
    EXPECT_FALSE(stat.loginCode.empty());
    EXPECT_EQ(link["loginCode"], stat.loginCode);
    EXPECT_EQ(link["serverName"], engine::Base64Encode("Our Hearth"));
    // The login code belongs in the invitation alone; no line logged while sharing may contain it.
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find(stat.loginCode), std::string::npos) << l.text;
}

TEST_F(PrivateServerPanelTest, AStartThatKeepsFailingSendsSixRequestsThenTheToast) {
    // Twenty failures are more than the row will ask for, so it is the retry limit that ends the
    // requests and not the script.
    m_root->Start(eng(), R"([{"path": "ActivatePrivateServer", "http": 500, "times": 20}])");
    Sync();
    Open();
    Step();
    auto* solo = OwnRow(0);
    ASSERT_NE(solo, nullptr);
    engine::LogCapture log;
    // A solo server starts straight from the button, without the name dialog that the shared one
    // opens.
    Click(Button(solo, "Start"));
    const std::string toast = "Server launch failed.\nPlease try again.";
    ASSERT_TRUE(Until([&] { return Toasts(log, toast) > 0; }));
    // Three more seconds after the toast give a seventh request or a second toast the time to show
    // up.
    Seconds(3);
    EXPECT_EQ(m_root->Queries("ActivatePrivateServer").size(), 6u);
    EXPECT_EQ(Toasts(log, toast), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Stop sending more requests because of too many retries"));
    EXPECT_FALSE(solo->busy());
    // A solo server without a login code is started with a new one requested.
    EXPECT_EQ(m_root->Queries("ActivatePrivateServer")[0]["query"]["reset"], "1");
}

TEST_F(PrivateServerPanelTest, FriendRowsRecallAndRefusedStartsLeaveNoBusyIndicator) {
    m_root->Start(eng(), R"([{"path": "GetPrivateServerStatus", "online": 2, "loginCode": "moved-on"}])");
    Sync();
    // One valid own server of the shared kind lets the user start friends' servers.
    game::PrivateServerStatic inv;
    inv.serverId = "friend-1";
    inv.ownerUid = "";  // an invitation without its owner's id: the registry refuses to start it
    inv.privateType = "independent_2";
    inv.loginCode = "code-1";
    // Server names are kept in Base64 in the record and decoded for the row, which reads "Aunt's"
    // below.
    inv.serverName = engine::Base64Encode("Aunt's");
    inv.signature = "sig";
    ASSERT_EQ(Manager().AddFriendPrivateServer(inv), PrivateServerManager::EAddFriendPrivateServerResult::Success);
    Manager().friendServers()[0]->dynamic->loginHash = "known";
    auto* panel = Open();
    Step();
    // The panel opens on the own tab: no row of a friend's server is made (nor asked about) before its tab is on.
    EXPECT_TRUE(panel->friendRows().empty());
    auto* tab = panel->friendPrivateServerToggle.get();
    ASSERT_NE(tab, nullptr);
    engine::LogCapture log;
    Click(&tab->gameObject());
    ASSERT_EQ(panel->friendRows().size(), 1u);
    auto* row = panel->friendRows()[0].get();
    EXPECT_EQ(TextOf(row->serverNameText), "Aunt's");
    EXPECT_EQ(row->GetButtonState(row->activateButton), State::EPressable);

    // The status answers with another login code: the invitation is recalled, once.
    const std::string toast = "Invitations to server Aunt's have been recalled. You need a new invitation.";
    ASSERT_TRUE(Until([&] { return row->isDeprecateFriend(); }));
    // The recall takes the server out of the registry and out of the saved preferences, yet the
    // row stays on the screen to show its icon, so the row pointer is still good.
    EXPECT_TRUE(Manager().friendServers().empty());
    EXPECT_EQ(eng().prefs().GetString(PrivateServerManager::kJsonDataTag).find("friend-1"), std::string::npos);
    EXPECT_TRUE(row->serverRecalledIconGO->activeSelf());
    EXPECT_FALSE(row->serverFetchingIconGO->activeSelf());
    // The button is disabled from here on, which is why the last part calls the row's method
    // directly.
    EXPECT_EQ(row->GetButtonState(row->activateButton), State::EDisabled);
    // The count is taken after the recall. Eleven seconds later it must be the same: a recalled
    // row no longer polls.
    const size_t statusCalls = m_root->Queries("GetPrivateServerStatus").size();
    Seconds(11);
    EXPECT_EQ(Toasts(log, toast), 1u);
    EXPECT_EQ(m_root->Queries("GetPrivateServerStatus").size(), statusCalls);

    // A start the registry refuses (no owner id) gets no answer: the busy indicator must not stay.
    row->OnActivateServerClicked(false, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Owner uid for friend private server: friend-1 is empty."));
    EXPECT_FALSE(row->busy());
    // The refusal falls in the registry, before any request goes out to the service.
    EXPECT_TRUE(m_root->Queries("GuestActivateServer").empty());
}

TEST_F(PrivateServerPanelTest, TheGameOptionsPanelEditsPendingOptionsAndStartsWithACleanMap) {
    m_root->Start(eng());
    Sync();
    auto* panel = Open();
    Step();
    auto* solo = OwnRow(0);
    ASSERT_NE(solo, nullptr);
    Click(Button(solo, "Start"));
    ASSERT_TRUE(Until([&] { return solo->serverInfo()->dynamic->online == EPrivateServerOnline::Online; }));
    Step();
    ASSERT_EQ(solo->GetButtonState(solo->settingsButton), State::EPressable);
    // Shut down, so that the options panel may start it again.
    Click(Button(solo, "Shutdown"));
    // Both conditions are needed: the request is recorded before its reply has been handled, and
    // only the end of the busy state tells that the row is done with it.
    ASSERT_TRUE(Until([&] { return m_root->Queries("ShutdownPrivateServer").size() == 1 && !solo->busy(); }));
    // The record is set offline by hand and the row refreshed, so the test does not depend on when
    // a status poll would report it.
    solo->serverInfo()->dynamic->online = EPrivateServerOnline::Offline;
    solo->RefreshStatus();
    ASSERT_EQ(solo->GetButtonState(solo->activateButton), State::EPressable);

    Click(Button(solo, "Options"));
    auto* options = panel->serverSettingsController();
    ASSERT_TRUE(options->gameObject().activeInHierarchy());
    // A solo server: three play modes, no birth mode and no invitation reset.
    EXPECT_EQ(options->playModeDropdown->listedOptions, 3);
    EXPECT_EQ(options->playModeDropdown->options[1].text, "Labyrinth");
    EXPECT_FALSE(options->resetLinkAndStartButton->gameObject().activeSelf());
    EXPECT_FALSE(options->forceEveDropdown->gameObject().activeInHierarchy());
    EXPECT_TRUE(Drew("Monthly"));
    // Pick "24X" for the decay time.
    Click(&options->decayTimeDropdown->gameObject());
    // The entries are read after the click that opens the list. The fourth, at index 3, sets d to
    // 4.
    auto items = options->decayTimeDropdown->listItems();
    ASSERT_EQ(items.size(), 4u);
    Click(items[3]);
    EXPECT_EQ(options->settings().d, 4);
    // Clean map: the prompt first, then the start with the map cleaned and the options sent.
    Click(&options->cleanMapAndStartButton->gameObject());
    EXPECT_TRUE(Drew("This will start your server and erase everything on it"));
    Click(&options->promptConfirmButton->gameObject());
    EXPECT_FALSE(options->gameObject().activeSelf());
    // Confirming stores the edited options in the manager under the server's id, where the start
    // then finds them.
    EXPECT_EQ(Manager().GetOwnSettingOverrides(solo->serverInfo()->stat1c.serverId)->d, 4);
    // The first start of this test is already recorded, so the one from the options panel is the
    // second, at index 1.
    ASSERT_TRUE(Until([&] { return m_root->Queries("ActivatePrivateServer").size() == 2; }));
    auto q = m_root->Queries("ActivatePrivateServer")[1]["query"];
    EXPECT_EQ(q["cleanMap"], "1");
    // The server got its login code at the first start. A clean map erases the world but does not
    // ask for a new code.
    EXPECT_EQ(q["reset"], "0");
    EXPECT_NE(q["settingsJson"].get<std::string>().find("\"d\":4"), std::string::npos);
}

TEST_F(PrivateServerPanelTest, RowsFollowTheRegistryByRecord) {
    m_root->Start(eng());
    Sync();
    auto invite = [&](const std::string& id) {
        game::PrivateServerStatic s;
        s.serverId = id;
        s.ownerUid = "owner";
        s.privateType = "independent_2";
        s.loginCode = "c";
        s.signature = "sig";
        ASSERT_EQ(Manager().AddFriendPrivateServer(s), PrivateServerManager::EAddFriendPrivateServerResult::Success);
        Manager().FindServerInfo(id)->dynamic->loginHash = "h";
    };
    invite("A");
    invite("B");
    auto* panel = Open();
    Step();
    Click(&panel->friendPrivateServerToggle->gameObject());
    ASSERT_EQ(panel->friendRows().size(), 2u);
    auto rowA = panel->friendRows()[0];
    auto rowB = panel->friendRows()[1];
    // One server goes and another comes before a single refresh, so the count stays at two. A
    // refresh that looked at the count alone would leave the row of A in place.
    Manager().RemoveFriendServer("A");
    invite("C");
    panel->RefreshView();
    Step();
    ASSERT_EQ(panel->friendRows().size(), 2u);
    // This handle turns false once its row is destroyed, so it can be tested where a plain pointer
    // could not.
    EXPECT_FALSE(rowA);
    // The row of B moves from the second place to the first and is still the same object, not one
    // made anew.
    EXPECT_EQ(panel->friendRows()[0].get(), rowB.get());
    EXPECT_EQ(panel->friendRows()[1]->serverInfo()->stat1c.serverId, "C");
    // The parent's children are counted too, to show that the row of A has left the screen and not
    // just the panel's list.
    EXPECT_EQ(rowB->gameObject().parent()->children().size(), 2u);
    // The own tab kept its rows as they were.
    EXPECT_EQ(panel->ownRows().size(), 2u);
}

// These checks need neither lobby nor service: one row component on a bare object is enough.
class PrivateServerRowTexts : public testsupport::EngineTest {};

TEST_F(PrivateServerRowTexts, PingColoursAndNames) {
    // Each colour is tried on both sides of its limit, and the upper limits belong to the better
    // colour: 100 is green, 101 to 250 blue, 251 to 400 purple, 401 red. The two negative values
    // show no number: -1 gives plain dots and -100 red ones.
    struct Case {
        int ms;
        const char* text;
    } cases[] = {{100, "<color=green>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 100 ms</color>"},
                 {101, "<color=blue>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 101 ms</color>"},
                 {250, "<color=blue>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 250 ms</color>"},
                 {251, "<color=purple>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 251 ms</color>"},
                 {400, "<color=purple>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 400 ms</color>"},
                 {401, "<color=red>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 401 ms</color>"},
                 {-1, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
                 {-100, "<color=red>\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2</color>"}};
    NewScene();
    auto* o = engine::GameObject::Create("row");
    auto* row = o->AddComponent<PrivateServerInfoRowController>();
    auto* t = engine::GameObject::Create("ping")->AddComponent<engine::ui::Text>();
    // The row is built in code, so its text field has to be set by hand before the ping is written
    // to it.
    row->pingTimeText = engine::Ref<engine::ui::Text>(t);
    for (auto& c : cases) {
        row->SetPingTimeText(c.ms);
        EXPECT_EQ(t->text, c.text) << c.ms;
    }
    game::PrivateServerStatic s;
    s.serverName = engine::Base64Encode("Zoë");
    EXPECT_EQ(PrivateServerInfoRowController::getServerName(s), "Zoë");
    // The blanks and the exclamation mark are not in the Base64 alphabet. A name that cannot be
    // decoded is shown as it stands instead of being dropped.
    s.serverName = "not base64!";
    EXPECT_EQ(PrivateServerInfoRowController::getServerName(s), "not base64!");
}

}  // namespace
