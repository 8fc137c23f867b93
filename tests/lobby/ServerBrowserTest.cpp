// The server browser from its templates on a 1280 x 720 headless screen: rows, groups, the total line, the
// selection, the buttons, the ping loop and scrolling, driven by pointer events; screenshots kept under the
// build's test-output/serverbrowser folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/CertificateValidator.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/services/GameServerInfo.h"
#include "session/ProcessWideState.h"
#include "engine/Engine.h"
#include "engine/net/Ping.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Templates.h"
#include "lobby/ConfigManager.h"
#include "lobby/GameServerBrowserUIController.h"
#include "lobby/GameServerInfoRowController.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyUIController.h"
#include "lobby/ServerBrowserTemplates.h"
#include "lobby/ServerExtraInfoManager.h"
#include "platform/GameStatisticsManager.h"
#include "support/PeerProcess.h"
#include "support/UiFixture.h"

using game::GameServerBrowserUIController;
using game::GameServerInfo;
using game::GameServerInfoRowController;
using game::GameServerManager;

namespace {

// Answers every ping at once with a set time (or never), and counts them.
class FakePinger : public engine::IPinger {
public:
    // The result is complete before it is returned, with done already true, so a row that checks
    // it finds an answer straight away and no test waits on a network.
    std::shared_ptr<const engine::PingResult> Ping(const std::string& address, int) override {
        auto r = std::make_shared<engine::PingResult>();
        std::lock_guard<std::mutex> lock(m);
        targets.push_back(address);
        r->timeMs = ms;
        r->done = true;
        return r;
    }
    // Guards targets and ms. The ping test takes the same lock before it walks targets.
    std::mutex m;
    std::vector<std::string> targets;
    // The answer in milliseconds; the ping test expects it back as "12 ms" in green.
    int ms = 12;
};

// type: online state in bits 5-7, ticket kind in bits 2-4.
int TypeOf(GameServerInfo::EOnline online, int ticket = 0) { return (int(online) << 5) | (ticket << 2); }
constexpr auto kOnline = GameServerInfo::EOnline::Online;
constexpr auto kPreview = GameServerInfo::EOnline::Preview;

// Plain base64, because ids are sent encoded while the rows show the decoded name. "Aaa" becomes
// QWFh: three bytes fill four digits exactly, so no padding is added.
std::string B64(const std::string& s) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : s) {
        val = (val << 8) + c;
        bits += 8;
        // bits is the number of unread bits less six, so a digit can be cut whenever it is not
        // negative. After the first byte it is 2: one digit goes out, bits falls to -4 and two
        // bits wait for the next byte.
        while (bits >= 0) {
            out.push_back(k[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    // One or two bytes left over still hold unread bits. They are moved to the top of a last digit
    // with zeros below, and the padding then brings the length to a multiple of four. After a full
    // group of three bytes bits is back at -6 and nothing is added.
    if (bits > -6) out.push_back(k[((val << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

// A server as a test describes it. With the defaults a bare {"Aaa"} is a running server that can
// be selected, so a test spells out just what it is about. The tests fill the fields by position,
// so a field added in the middle would shift the values of the longer lists.
struct Srv {
    // Sent base64 encoded as the id. Row() finds a row by the decoded name, so names within one
    // list should differ.
    std::string name;
    std::string language = "";  // classifier language; empty: no classifier
    int tier = 0;
    int type = TypeOf(kOnline);
    // The version that counts as matching in these tests: 3.2.0 is marked newer and 3.0.0 older.
    std::string version = "3.1.0";
    // Negative observer numbers are allowed here; the totals test uses them to see that they are
    // left out of the sums.
    int players = 0, maxPlayers = 40, observers = 0, maxObservers = 0;
    std::string expression = "true";
    bool shutdown = false;
    std::string addr = "127.0.0.1";
};

GameServerManager::ServerPtr Make(const Srv& s) {
    std::string addr = s.addr;
    if (!s.language.empty() || s.tier != 0 || s.expression != "true")
        addr += " none " + nlohmann::json{{"expression", s.expression}, {"observe_expression", "true"}, {"tier", s.tier},
                                          {"language", s.language}}.dump();
    auto r = std::make_shared<GameServerInfo>(GameServerInfo::FromJson(
        {{"serverId", B64(s.name)}, {"type", s.type}, {"addr", addr}, {"port", 8005}, {"version", s.version},
         {"currPlayers", s.players}, {"maxPlayers", s.maxPlayers}, {"currObservers", s.observers},
         {"maxObservers", s.maxObservers}, {"shutdown", s.shutdown}}));
    r->ProcessExtra();
    return r;
}

// Sets up a manager, a lobby and a pinger, but leaves the browser to Open(), so a test can prepare
// settings, language or stored statistics first. List() feeds the manager directly in place of a
// head's answer, and Row(), Names() and ShownOrder() read back what the browser made of it. The
// helpers that read rows use the browser pointer unchecked, so Open() has to come before them.
class ServerBrowserTest : public testsupport::UiTest {
protected:
    // Game time moves by this much a step whatever the real clock does, so waits of many seconds
    // run fast and give the same count of frames on a slow machine.
    static constexpr float kFrame = 1.f / 20.f;
    engine::EngineConfig Config() override {
        auto c = testsupport::RenderConfig(1280, 720);
        c.fixedDelta = kFrame;
        return c;
    }
    void SetUp() override {
        UiTest::SetUp();
        // Run before and after a test, since the tests write to singletons such as
        // GlobalSettingsManager that outlive the fixture object.
        game::ResetProcessWideState();
        // Nothing leaves the machine: heads and the configuration server on a closed local port.
        eng().prefs().SetOverride("HeadServer1", "https://127.0.0.1:9/");
        eng().prefs().SetOverride("HeadServer2", "https://127.0.0.1:9/");
        eng().prefs().SetOverride(game::ConfigManager::kServerSetting, "http://127.0.0.1:9");
        // Kept in the fixture as well as in the engine, so that a test can read afterwards which
        // addresses were asked for.
        pinger = std::make_shared<FakePinger>();
        // Registered before the browser and its rows exist, so their first ping already goes to
        // the fake.
        eng().SetService<engine::IPinger>(pinger);
        game::RegisterServerBrowserTemplates();
        manager = engine::GameObject::Create("GameServerManager")->AddComponent<GameServerManager>();
        lobby = engine::GameObject::Create("Lobby")->AddComponent<game::LobbyUIController>();
    }
    void TearDown() override {
        // Done while the engine is still up, the reverse of the order in SetUp.
        game::ResetProcessWideState();
        UiTest::TearDown();
    }
    // Makes the browser on the first call and shows the same one again on later calls, so its
    // rows, groups and selection carry over between openings. Initialize therefore runs once for a
    // browser, Display on each opening.
    GameServerBrowserUIController* Open() {
        if (!browser) {
            auto* o = engine::ui::InstantiateUnder("ServerBrowser", root);
            // EXPECT, as gtest's ASSERT macros need a function that returns void.
            EXPECT_NE(o, nullptr);
            browser = o->GetComponent<GameServerBrowserUIController>();
            browser->Initialize(lobby);
        }
        browser->Display();
        Step();
        return browser;
    }
    // Replaces the whole list, so a server left out of the next call counts as gone. The step
    // afterwards lets the browser catch up before the test looks at rows or clicks on them.
    void List(const std::vector<Srv>& servers) {
        GameServerManager::ServerList l;
        for (auto& s : servers) l.push_back(Make(s));
        manager->SetRawServerList(l);
        Step();
    }
    // Gives the first row with this shown name, or null if there is none. The pointer is good as
    // long as the server stays in the list; look it up again after a List() that may have dropped
    // it.
    GameServerInfoRowController* Row(const std::string& name) const {
        for (auto& r : browser->rows())
            if (r && r->info() && r->info()->DisplayName() == name) return r.get();
        return nullptr;
    }
    // The order of the browser's own row list, without the total line. Comparing it with
    // ShownOrder() shows whether the objects on the screen were moved along with the list.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& r : browser->rows()) out.push_back(r->info()->DisplayName());
        return out;
    }
    // The rows' names as they stand among their siblings, group by group.
    std::vector<std::string> ShownOrder() const {
        std::vector<std::string> out;
        // The total line is a row component inside a group as well, but it is not in rows(), so it
        // is skipped here to keep both lists comparable.
        for (auto* g : browser->groups())
            for (auto& ch : g->childrenRoot->children())
                if (auto* r = ch->GetComponent<GameServerInfoRowController>(); r && r != browser->sumRow())
                    out.push_back(r->info()->DisplayName());
        return out;
    }
    // A missing button counts as one that cannot be pressed.
    bool Interactable(const engine::Ref<engine::ui::Button>& b) const { return b && b->interactable; }
    void Shot(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "serverbrowser";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }
    // Rounds to the nearest frame instead of cutting off. 1.f / 20.f is slightly more than 0.05,
    // so 1.5 s comes out just below 30 frames and would be cut to 29 without the added half.
    void Seconds(double s) { Step(int(s / kFrame + 0.5)); }

    std::shared_ptr<FakePinger> pinger;
    // Owned by its game object, like the lobby and the browser; these are plain pointers for the
    // tests to use.
    GameServerManager* manager = nullptr;
    game::LobbyUIController* lobby = nullptr;
    // Null until Open() makes it. A test that destroys the browser has to set this back to null,
    // or Open() would show a dead object.
    GameServerBrowserUIController* browser = nullptr;
};

// With Korean as the first language the expected order of languages is ko, none, en, ja, zh, fr.
// The servers are sent in a mixed order, so the result cannot come from the list as it arrived.
TEST_F(ServerBrowserTest, RowsFollowLanguageAffinityThenPriorityThenId) {
    // Set before the list arrives, because the order of the rows depends on it.
    game::GlobalSettingsManager::instance().SetFirstLanguage("ko");
    Open();
    // Ids as sent (not base64), each with its classifier language ("" for none).
    const std::pair<const char*, const char*> servers[] = {
        {"zh-zulu", "zh"}, {"fr-other", "fr"}, {"ja-yankee", "ja"}, {"ko-bravo", "ko"}, {"ko-alpha", "ko"},
        {"plain", ""},     {"en-english", "en"}, {"Ko-Alpha", "ko"}};
    // The records are built here and not with Make(), which would encode the ids. Their letter
    // case matters for the order, and base64 would scramble it.
    GameServerManager::ServerList list;
    for (auto& [id, lang] : servers) {
        std::string addr = "127.0.0.1";
        // Without a language the address stays bare, so "plain" has no classifier at all, which
        // ranks it after Korean but ahead of English.
        if (*lang) addr += std::string(" none {\"expression\": \"true\", \"language\": \"") + lang + "\"}";
        auto r = std::make_shared<GameServerInfo>(GameServerInfo::FromJson(
            {{"serverId", id}, {"type", 0}, {"addr", addr}, {"port", 8005}, {"version", "3.1.0"}, {"maxPlayers", 10}}));
        r->ProcessExtra();
        list.push_back(r);
    }
    manager->SetRawServerList(list);
    Step();
    std::vector<std::string> ids;
    for (auto& r : browser->rows()) ids.push_back(r->serverId());
    // "ko-alpha" and "Ko-Alpha" differ in case alone, so the second rule decides and puts the
    // lower-case one first. Both still stand before "ko-bravo".
    EXPECT_EQ(ids, (std::vector<std::string>{"ko-alpha", "Ko-Alpha", "ko-bravo", "plain", "en-english", "ja-yankee",
                                             "zh-zulu", "fr-other"}));
    EXPECT_EQ(Names(), ShownOrder());
}

// The pairs are chosen so that a plain byte comparison fails. "abc" against "ABD" must be negative
// although 'a' has a higher code than 'A', and among ids equal but for case the lower-case one
// leads, the opposite of the byte order.
TEST_F(ServerBrowserTest, IdOrderIsCaseBlindThenLowerFirst) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"abc", "ABD", -1}, {"abc", "ABC", -1}, {"ABC", "abc", 1}, {"ab", "abc", -1},
                 {"b", "A", 1},      {"same", "same", 0}, {"a1", "a2", -1}, {"", "a", -1}};
    for (const auto& c : cases) {
        const int r = GameServerBrowserUIController::CompareIds(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is promised: 7 gives 1 - 0 = 1 and
        // -7 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(ServerBrowserTest, APriorityFromADescriptionMovesTheRowBehindItsEquals) {
    Open();
    List({{"Aaa"}, {"Bbb"}, {"Ccc"}});
    // The starting order is read from the browser and not assumed. The ids are base64, which need
    // not sort like the names: "Bbb" is sent as QmJi and "Ccc" as Q2Nj.
    auto expected = Names();
    ASSERT_EQ(expected.size(), 3u);
    game::ServerExtraInfo extra;
    extra.priority = 5;
    // Hands the row a description directly, as if it had been fetched: the first argument is the
    // content, the second an error text. A higher priority number means a later place.
    Row(expected[0])->OnRetrievedExtraInfo(extra, std::nullopt);
    // Moves the first name to the end and keeps the others in order: a, b, c becomes b, c, a.
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(ShownOrder(), Names());
}

TEST_F(ServerBrowserTest, GroupsByTierWithTheTotalLineLast) {
    Open();
    // The four numbers after the version are players, places, observers and observer places. The
    // tiers come as 3, 0, 1 so that the groups have to be sorted, and "Zero" has negative observer
    // numbers that must not lower the totals.
    List({{"Three", "en", 3, TypeOf(kOnline), "3.1.0", 5, 10, 2, 4},
          {"Zero", "en", 0, TypeOf(kOnline), "3.1.0", 1, 20, -1, -3},
          {"One", "en", 1, TypeOf(kOnline), "3.1.0", 7, 30, 0, 6}});
    std::vector<int> tiers;
    for (auto* g : browser->groups()) tiers.push_back(g->tier());
    EXPECT_EQ(tiers, (std::vector<int>{0, 1, 3, GameServerInfo::kSumTier}));
    // The groups stand in that order in the list, the total line last in its group.
    auto& content = *browser->listRoot;
    // An ASSERT, because the loop below indexes four children.
    ASSERT_EQ(content.childCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(content.children()[i]->GetComponent<game::GameServerGroupUIController>()->tier(), tiers[i]);
    auto* sum = browser->sumRow();
    ASSERT_NE(sum, nullptr);
    // players 13 + positive observers 2, over 60 places; navy; never selectable nor pinged
    EXPECT_EQ(sum->serverLoadText->text, "<color=navy>15 / 60</color>");
    // 4 + 6; the -3 of "Zero" is left out, otherwise this would be 7.
    EXPECT_EQ(sum->info()->maxObservers, 10);
    EXPECT_FALSE(sum->MaybeSelected());
    EXPECT_EQ(sum->pingTimeText->text, "");
    // Tiers that leave drop their groups; the total line keeps its own.
    List({{"One", "en", 1}});
    tiers.clear();
    for (auto* g : browser->groups()) tiers.push_back(g->tier());
    EXPECT_EQ(tiers, (std::vector<int>{1, GameServerInfo::kSumTier}));
    // Recounted from the one remaining server, which has the default 40 places. sum is the pointer
    // taken before the second list, so this also relies on the total line being kept and not made
    // anew.
    EXPECT_EQ(sum->serverLoadText->text, "<color=navy>0 / 40</color>");
}

TEST_F(ServerBrowserTest, TierDescriptionsReachGroupsMadeBeforeAndAfterTheyArrive) {
    testsupport::TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // peer is started to read it.
    std::ofstream(dir.File("config.json")) << R"({"binaryVersion": "3.1.0", "dataVersion": 0, "tierDescriptions": [
        {"tier": 0, "description": {"en": "Beginners"}}, {"tier": 5, "description": {"en": "Veterans"}}]})";
    testsupport::PeerProcess web("web_peer.py", {"--role", "config", "--config", dir.File("config.json")});
    ASSERT_TRUE(web.running());
    // Replaces the closed port from SetUp. It has to be in place before the ConfigManager is
    // created further down, and the port is known only once the peer runs.
    eng().prefs().SetOverride(game::ConfigManager::kServerSetting, "http://127.0.0.1:" + std::to_string(web.port()));
    Open();
    List({{"Zero"}, {"Two", "en", 2}});
    for (auto* g : browser->groups()) EXPECT_FALSE(g->tierDescriptionGO->activeSelf());
    // The configuration arrives after the groups were made.
    engine::GameObject::Create("ConfigManager")->AddComponent<game::ConfigManager>();
    auto* zero = browser->groups()[0];
    // The answer comes from another process in real time, so this pumps frames until it shows
    // instead of counting them.
    ASSERT_TRUE(PumpUntil([&] { return zero->tierDescriptionGO->activeSelf(); }));
    EXPECT_EQ(zero->tierDescriptionText->text, "Beginners");
    EXPECT_FALSE(browser->groups()[1]->tierDescriptionGO->activeSelf());  // tier 2: none
    // Tier 5 has no group yet, so its group is made with the configuration already at hand and
    // must pick its text up from there. Tier 0 sorts first, which leaves the new group at index 1.
    List({{"Zero"}, {"Five", "en", 5}});
    auto* five = browser->groups()[1];
    ASSERT_EQ(five->tier(), 5);
    EXPECT_TRUE(five->tierDescriptionGO->activeSelf());
    EXPECT_EQ(five->tierDescriptionText->text, "Veterans");
}

TEST_F(ServerBrowserTest, ClickingARowSelectsItAndARefreshKeepsItWithTheFreshRecord) {
    Open();
    List({{"Aaa"}, {"Bbb"}});
    EXPECT_FALSE(Interactable(browser->playButton));
    // Selects by a real pointer click and not through the manager, so the path from the row's
    // toggle to the manager and on to the buttons is covered.
    Click(ScreenOf(&Row("Bbb")->gameObject(), {0.1f, 0.5f}));
    ASSERT_TRUE(manager->selected());
    EXPECT_EQ(manager->selected()->DisplayName(), "Bbb");
    EXPECT_TRUE(Interactable(browser->playButton));
    EXPECT_TRUE(Interactable(browser->rebirthButton));
    // What is remembered is the id as sent, still encoded, not the shown name.
    EXPECT_EQ(eng().prefs().GetString(GameServerManager::kLastServerIdTag), B64("Bbb"));
    // A new list with the same server at another address: still selected, and the selection holds the new record.
    Srv moved{"Bbb"};
    // The address differs while the id stays the same, so the test can tell a fresh record from
    // the old one.
    moved.addr = "127.0.0.3";
    List({{"Aaa"}, moved});
    ASSERT_TRUE(manager->selected());
    EXPECT_EQ(manager->selected()->addr.value_or(""), "127.0.0.3");
    EXPECT_TRUE(Row("Bbb")->selectToggle->isOn());
    EXPECT_TRUE(Interactable(browser->playButton));
    // The server starts shutting down: its row cannot be selected, nothing is selected, the buttons go off.
    moved.shutdown = true;
    List({{"Aaa"}, moved});
    EXPECT_FALSE(manager->selected());
    EXPECT_FALSE(Row("Bbb")->selectToggle->isOn());
    EXPECT_FALSE(Interactable(browser->playButton));
    EXPECT_FALSE(Interactable(browser->rebirthButton));
    // Losing the selection also empties the remembered id, so the next start would not bring this
    // server back.
    EXPECT_EQ(eng().prefs().GetString(GameServerManager::kLastServerIdTag), "");
}

TEST_F(ServerBrowserTest, OpeningWithNothingSelectedClearsTheRememberedServer) {
    // Before the first list arrives nothing is selected: opening forgets the server of the last game.
    eng().prefs().SetString(GameServerManager::kLastServerIdTag, B64("Aaa"));
    Open();
    EXPECT_EQ(eng().prefs().GetString(GameServerManager::kLastServerIdTag), "");
    // With a list the manager selects the remembered server and the browser keeps it.
    eng().prefs().SetString(GameServerManager::kLastServerIdTag, B64("Aaa"));
    // Hidden first, so the list arrives with no browser on show. The manager then picks the
    // remembered server by itself, and the second opening has to leave that choice alone.
    browser->Hide();
    List({{"Aaa"}, {"Bbb"}});
    Open();
    ASSERT_TRUE(manager->selected());
    EXPECT_EQ(manager->selected()->DisplayName(), "Aaa");
    EXPECT_TRUE(Row("Aaa")->selectToggle->isOn());
    EXPECT_TRUE(Interactable(browser->playButton));
}

TEST_F(ServerBrowserTest, ARefreshThatDropsAServerDestroysItsRowAndItsReturnMakesANewOne) {
    Open();
    List({{"Aaa"}, {"Bbb"}});
    // A Ref turns false once its object is destroyed, so it can be asked after the row is gone. A
    // plain pointer could not.
    engine::Ref<GameServerInfoRowController> b(Row("Bbb"));
    engine::Ref<GameServerInfoRowController> a(Row("Aaa"));
    List({{"Aaa"}});
    // One frame more, so that a destruction put off until the end of a frame has happened too.
    Step();
    EXPECT_FALSE(b);
    EXPECT_TRUE(a);
    List({{"Aaa"}, {"Bbb"}});
    // The same object as before: a server that stays in the list keeps its row through refreshes.
    EXPECT_EQ(Row("Aaa"), a.get());
    // Checked for being there, not for being a different address, since a new row may be given the
    // memory of the old one.
    EXPECT_NE(Row("Bbb"), nullptr);
    EXPECT_EQ(browser->rows().size(), 2u);
}

TEST_F(ServerBrowserTest, PlayAndBeBornAgainHandTheSelectionToTheLobby) {
    struct Case {
        const char* button;
        bool rebirth;
    } cases[] = {{"Buttons/Play", false}, {"Buttons/Rebirth", true}};
    for (const auto& c : cases) {
        // The second round would otherwise start with the server chosen in the first, and the
        // click on the disabled button would go through.
        manager->SelectServer(std::nullopt);
        Open();
        List({{"Aaa"}});
        // Without a selection the buttons do nothing.
        Click(browser->gameObject().FindChild(c.button));
        EXPECT_TRUE(browser->shown()) << c.button;
        Click(ScreenOf(&Row("Aaa")->gameObject(), {0.1f, 0.5f}));
        // Set to the opposite of what is expected, so the check below passes only if the button
        // wrote the flag.
        manager->isRebirthDesired = !c.rebirth;
        Click(browser->gameObject().FindChild(c.button));
        EXPECT_FALSE(browser->shown()) << c.button;
        EXPECT_EQ(manager->isRebirthDesired, c.rebirth) << c.button;
        ASSERT_TRUE(manager->publicServer) << c.button;
        EXPECT_EQ(manager->publicServer->DisplayName(), "Aaa");
    }
    Open();
    Click(browser->gameObject().FindChild("Buttons/Cancel"));
    EXPECT_FALSE(browser->shown());
    EXPECT_FALSE(browser->observeButton->gameObject().activeSelf());
}

TEST_F(ServerBrowserTest, EscapeCancelsAndEnterPlaysOnTheSelectedServer) {
    // The lobby that made no browser of its own would take Escape to ask for quitting; here only the hand-off.
    lobby->SetEnabled(false);
    Open();
    List({{"Aaa"}});
    Key(engine::Key::Return);  // nothing selected: nothing happens
    EXPECT_TRUE(browser->shown());
    EXPECT_FALSE(manager->publicServer);
    Key(engine::Key::Escape);
    EXPECT_FALSE(browser->shown());
    EXPECT_FALSE(manager->publicServer);
    // The rows outlive the hiding, so "Aaa" can be clicked without sending a new list.
    Open();
    Click(ScreenOf(&Row("Aaa")->gameObject(), {0.1f, 0.5f}));
    Key(engine::Key::Return);
    EXPECT_FALSE(browser->shown());
    ASSERT_TRUE(manager->publicServer);
    EXPECT_EQ(manager->publicServer->DisplayName(), "Aaa");
    // Enter stands for Play, not for being born again.
    EXPECT_FALSE(manager->isRebirthDesired);
}

TEST_F(ServerBrowserTest, AClassifierThatRefusesThePlayerMakesTheRowUnselectable) {
    Open();
    // "Veterans" asks for five sessions, which a player without stored statistics does not have.
    // "totalSessions >" cannot be parsed, and that counts as a refusal, not as a pass.
    List({{"Veterans", "en", 1, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "totalSessions >= 5"},
          {"Broken", "en", 1, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "totalSessions >"}, {"Open", "en", 1}});
    EXPECT_FALSE(Row("Veterans")->MaybeSelected());
    EXPECT_FALSE(Row("Broken")->MaybeSelected());
    EXPECT_TRUE(Row("Open")->MaybeSelected());
    // The refusal shows in the colour of the name, compared with a row that is open.
    EXPECT_FALSE(SameColor(Row("Veterans")->serverIdText->color, Row("Open")->serverIdText->color));
    Click(ScreenOf(&Row("Veterans")->gameObject(), {0.1f, 0.5f}));
    EXPECT_FALSE(manager->selected());
}

TEST_F(ServerBrowserTest, TheClassifiersReadTheStoredPlayStatistics) {
    // Stored before the statistics component is created, so the figures are there when it starts.
    // The session time is kept as text, the count as a number.
    eng().prefs().SetInt(game::GameStatisticsManager::kTotalSessionsTag, 5);
    eng().prefs().SetString(game::GameStatisticsManager::kTotalSessionTimeTag, "7200");
    engine::GameObject::Create("GameStatisticsManager")->AddComponent<game::GameStatisticsManager>();
    Open();
    // With 5 sessions and 7200 on record, "Five" passes both halves (5 >= 5 and 7200 > 3600),
    // while "Six" fails by one (5 >= 6).
    List({{"Five", "en", 1, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "totalSessions >= 5 && totalSessionTime > 3600"},
          {"Six", "en", 1, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "totalSessions >= 6"}});
    EXPECT_TRUE(Row("Five")->MaybeSelected());
    EXPECT_FALSE(Row("Six")->MaybeSelected());
}

TEST_F(ServerBrowserTest, RowTextsAndWhetherTheyCanBeSelected) {
    // The load counts players and observers against the player places: "Run" has 3 + 2 = 5 over
    // 40, and its 5 observer places are not added. A preview shows no state; its load is empty
    // with 0 places and "- / 5" with 5. An empty version gets no mark but still rules the row out.
    struct Case {
        Srv server;
        const char *version, *state, *load;
        bool selectable;
    } cases[] = {
        {{"Run", "", 0, TypeOf(kOnline), "3.1.0", 3, 40, 2, 5}, "", "<color=green>running</color>", "5 / 40", true},
        {{"Newer", "", 0, TypeOf(kOnline), "3.2.0"}, "(newer)", "<color=green>running</color>", "0 / 40", false},
        {{"Older", "", 0, TypeOf(kOnline), "3.0.0"}, "(older)", "<color=green>running</color>", "0 / 40", false},
        {{"NoVersion", "", 0, TypeOf(kOnline), ""}, "", "<color=green>running</color>", "0 / 40", false},
        {{"Closing", "", 0, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "true", true}, "", "<color=red>shutting down</color>", "0 / 40", false},
        {{"Soon", "", 0, TypeOf(kPreview), "3.1.0", 0, 0}, "", "", "", false},
        {{"Soon5", "", 0, TypeOf(kPreview), "3.1.0", 0, 5}, "", "", "- / 5", false},
        {{"Event", "", 0, TypeOf(kOnline, 1), "3.1.0"}, "", "<color=green>running</color>", "0 / 40", true},
    };
    Open();
    // The servers go in as one list, so the rows stand side by side and are told apart by name.
    std::vector<Srv> all;
    for (auto& c : cases) all.push_back(c.server);
    List(all);
    for (auto& c : cases) {
        auto* r = Row(c.server.name);
        ASSERT_NE(r, nullptr) << c.server.name;
        EXPECT_EQ(r->serverVersionText->text, c.version) << c.server.name;
        EXPECT_EQ(r->serverStateText->text, c.state) << c.server.name;
        EXPECT_EQ(r->serverLoadText->text, c.load) << c.server.name;
        EXPECT_EQ(r->MaybeSelected(), c.selectable) << c.server.name;
        // Ticket kind 1 is the event case: it colours the name and leaves selection as it is.
        const bool event = c.server.name == "Event";
        EXPECT_EQ(r->serverIdText->text, event ? "<color=blue>Event</color>" : c.server.name);
    }
    // An event server's short description is blue too, a normal server's is not; an empty name override keeps
    // the decoded name.
    game::ServerExtraInfo extra;
    extra.shortDescription.en = "Short";
    extra.nameOverride.en = "";
    Row("Event")->OnRetrievedExtraInfo(extra, std::nullopt);
    Row("Run")->OnRetrievedExtraInfo(extra, std::nullopt);
    EXPECT_EQ(Row("Event")->descriptionText->text, "<color=blue>Short</color>");
    EXPECT_EQ(Row("Run")->descriptionText->text, "Short");
    EXPECT_EQ(Row("Run")->serverIdText->text, "Run");
    extra.nameOverride.en = "Renamed";
    Row("Run")->OnRetrievedExtraInfo(extra, std::nullopt);
    EXPECT_EQ(Row("Run")->serverIdText->text, "Renamed");
    // A failed description: red dots, not clickable, the row stays selectable.
    Row("Run")->OnRetrievedExtraInfo(std::nullopt, std::string("404"));
    EXPECT_EQ(Row("Run")->descriptionText->text, "<color=red>...</color>");
    EXPECT_FALSE(Row("Run")->descriptionClickable());
    EXPECT_TRUE(Row("Run")->MaybeSelected());
}

// The limits are tested from both sides: green up to 100, blue up to 250, purple up to 400, red
// above. -1 means no answer yet and shows plain dots; the other negative values tried count as
// failures and show red ones. No frame runs inside the loop, so the ping loop cannot overwrite a
// value between setting and checking it.
TEST_F(ServerBrowserTest, PingTimesByColour) {
    Open();
    List({{"Aaa"}});
    auto* r = Row("Aaa");
    struct Case {
        int ms;
        const char* text;
    } cases[] = {{0, "<color=green>0 ms</color>"},     {100, "<color=green>100 ms</color>"},
                 {101, "<color=blue>101 ms</color>"},  {250, "<color=blue>250 ms</color>"},
                 {251, "<color=purple>251 ms</color>"}, {400, "<color=purple>400 ms</color>"},
                 {401, "<color=red>401 ms</color>"},   {-1, "..."},
                 {-100, "<color=red>...</color>"},     {-2, "<color=red>...</color>"}};
    for (const auto& c : cases) {
        r->SetPingTime(c.ms);
        EXPECT_EQ(r->pingTimeText->text, c.text) << c.ms;
    }
}

TEST_F(ServerBrowserTest, RowsPingTheirServersWhileShownAndNeverAPreview) {
    Open();
    List({{"Live", "", 0, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "true", false, "127.0.0.5"},
          {"Soon", "", 0, TypeOf(kPreview), "3.1.0", 0, 0, 0, 0, "true", false, "127.0.0.6"},
          {"Bad", "", 0, TypeOf(kOnline), "3.1.0", 0, 40, 0, 0, "true", false, "300.1.2.3"}});
    EXPECT_EQ(Row("Live")->pingTimeText->text, "...");
    Seconds(1.5);
    EXPECT_EQ(Row("Live")->pingTimeText->text, "<color=green>12 ms</color>");
    EXPECT_EQ(Row("Soon")->pingTimeText->text, "");
    EXPECT_EQ(Row("Bad")->pingTimeText->text, "<color=red>...</color>");
    // The next ping of a good server comes 5 to 10 s later; a failed one is retried within a second.
    const int live = Row("Live")->pings(), bad = Row("Bad")->pings();
    // 1.5 + 3 = 4.5 s since the list came, still short of the 5 s that must at least pass between
    // two good pings.
    Seconds(3);
    EXPECT_EQ(Row("Live")->pings(), live);
    EXPECT_GE(Row("Bad")->pings(), bad + 2);
    // Now 12.5 s in all. The first ping came within 1.5 s and the pause is 10 s at most, so a
    // second one is due by 11.5 s.
    Seconds(8);
    EXPECT_GT(Row("Live")->pings(), live);
    EXPECT_EQ(Row("Soon")->pings(), 0);
    {
        std::lock_guard<std::mutex> lock(pinger->m);
        for (auto& t : pinger->targets) EXPECT_EQ(t, "127.0.0.5");
    }
    EXPECT_EQ(browser->sumRow()->pings(), 0);
    // Hidden: no more pings.
    browser->Hide();
    const int before = Row("Live")->pings() + Row("Bad")->pings();
    // Longer than the longest pause of 10 s, so a ping loop still running would show up in the
    // count.
    Seconds(12);
    EXPECT_EQ(Row("Live")->pings() + Row("Bad")->pings(), before);
}

// The long description doubles as the link. The row counts as clickable whenever there is one;
// whether it is an address fit to open is decided at the click, which is why the refused cases are
// asserted clickable too.
TEST_F(ServerBrowserTest, OnlyAbsoluteWebAddressesOpenFromTheDescription) {
    Open();
    List({{"Aaa"}});
    auto* r = Row("Aaa");
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {{"https://127.0.0.1/p", true}, {"http://127.0.0.1:8080/a?b=1", true}, {"ftp://127.0.0.1/x", false},
                 {"not a url", false},         {"https://", false},                  {"/relative/page", false},
                 {"javascript:alert(1)", false}, {"https://host/with space", false}};
    for (const auto& c : cases) {
        game::ServerExtraInfo extra;
        extra.shortDescription.en = "More";
        extra.longDescription.en = c.address;
        r->OnRetrievedExtraInfo(extra, std::nullopt);
        Step();
        ASSERT_TRUE(r->descriptionClickable()) << c.address;
        // The log of opened pages grows over the loop, so the size before and after the click is
        // compared and not the total.
        const size_t before = engine::ui::Dialogs::opened().size();
        Click(r->descriptionButton->gameObject().GetComponent<engine::ui::RectTransform>() ? &r->descriptionButton->gameObject()
                                                                                             : nullptr);
        const size_t after = engine::ui::Dialogs::opened().size();
        EXPECT_EQ(after - before, c.opened ? 1u : 0u) << c.address;
        if (c.opened && after > before) {
            EXPECT_NE(engine::ui::Dialogs::opened().back().find(c.address), std::string::npos);
        }
        // The description takes the click: the row is not selected by it.
        EXPECT_FALSE(manager->selected()) << c.address;
    }
    // Without a long description the description is not clickable and a click there selects the row.
    game::ServerExtraInfo plain;
    plain.shortDescription.en = "Plain";
    r->OnRetrievedExtraInfo(plain, std::nullopt);
    Step();
    EXPECT_FALSE(r->descriptionClickable());
    Click(&r->descriptionButton->gameObject());
    EXPECT_TRUE(manager->selected());
}

TEST_F(ServerBrowserTest, TheListScrollsByWheelAndByDrag) {
    Open();
    std::vector<Srv> many;
    // "Server A" to "Server X", enough rows to make the list taller than its frame.
    for (int i = 0; i < 24; ++i) many.push_back({"Server " + std::string(1, char('A' + i))});
    List(many);
    Step(2);
    auto* list = browser->gameObject().FindChild("List");
    auto* sr = list->GetComponent<engine::ui::ScrollRect>();
    ASSERT_NE(sr, nullptr);
    // 1 is the top of the list and 0 the bottom, so scrolling down lowers the value.
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.f, 1e-3);
    const engine::Vec2 mid = ScreenOf(list);
    // The wheel acts on what lies under the pointer, so the pointer has to be over the list first.
    MoveTo(mid);
    input().Inject(engine::InputEvent::Wheel({0, -3}));
    Step(2);
    const float afterWheel = sr->verticalNormalizedPosition();
    EXPECT_LT(afterWheel, 1.f);
    Drag(mid, {mid.x, mid.y - 200}, 6);
    Step(10);
    EXPECT_LT(sr->verticalNormalizedPosition(), afterWheel);
    // A drag that starts on a row scrolls and does not select it.
    EXPECT_FALSE(manager->selected());
    Shot("browser_scrolled_en");
}

TEST_F(ServerBrowserTest, ScreenshotsInEnglishAndChinese) {
    for (const char* lang : {"en", "zh"}) {
        game::GlobalSettingsManager::instance().SetFirstLanguage(lang);
        // The browser from the first round was built in the other language, so it is destroyed and
        // Open() makes a new one. It goes at once, not at the end of a frame, so that two browsers
        // never stand side by side.
        if (browser) {
            engine::GameObject::DestroyImmediate(&browser->gameObject());
            browser = nullptr;
        }
        Open();
        List({{"Hearth One", "en", 0, TypeOf(kOnline), "3.1.0", 12, 80, 1, 5},
              {"\xE7\x82\x89\xE7\x81\xAB\xE4\xBA\x8C", "zh", 0, TypeOf(kOnline), "3.1.0", 3, 40},
              {"Festival", "", 1, TypeOf(kOnline, 1), "3.1.0", 20, 60},
              {"Coming soon", "", 1, TypeOf(kPreview), "3.1.0", 0, 30},
              {"Old build", "", 2, TypeOf(kOnline), "3.0.0", 0, 40},
              {"Closing", "", 2, TypeOf(kOnline), "3.1.0", 4, 40, 0, 0, "true", true}});
        game::ServerExtraInfo festival;
        festival.shortDescription.en = "Harvest week: double berries";
        festival.shortDescription.zh = "\xE4\xB8\xB0\xE6\x94\xB6\xE5\x91\xA8";
        festival.longDescription.en = "https://127.0.0.1/festival";
        Row("Festival")->OnRetrievedExtraInfo(festival, std::nullopt);
        // Time for the first pings to come back, so the picture shows times and not waiting dots.
        Seconds(1.5);
        Click(ScreenOf(&Row("Hearth One")->gameObject(), {0.1f, 0.5f}));
        EXPECT_TRUE(manager->selected());
        Step(2);
        EXPECT_TRUE(Drew(game::Tr::ui("Choose a server")));
        // The check above would also pass if the text had no translation and fell back to English;
        // this one makes sure that it has one.
        if (std::string(lang) == "zh") {
            EXPECT_NE(game::Tr::ui("Choose a server"), "Choose a server");
        }
        Shot(std::string("browser_") + lang);
    }
}

// While shown the browser asks the head for the list at once and then every 10 seconds; hidden, never.
TEST_F(ServerBrowserTest, AskedForAFreshListEveryTenSecondsWhileShown) {
    testsupport::TempDir dir;
    // As in the tier test, the file is closed before the peer that reads it is started.
    std::ofstream(dir.File("servers.json")) << nlohmann::json::array(
        {{{"version", "3.1.0"}, {"type", 0}, {"currPlayers", 2}, {"maxPlayers", 30}, {"serverId", B64("Local One")},
          {"addr", "127.0.0.1"}, {"port", 8005}}}).dump();
    testsupport::PeerProcess head("head_peer.py", {"--servers", dir.File("servers.json"), "--record", dir.File("head.jsonl")});
    ASSERT_TRUE(head.running());
    const std::string base = "https://127.0.0.1:" + std::to_string(head.port()) + "/";
    // Both heads lead to the same peer, so the count holds whichever of them the client asks.
    eng().prefs().SetOverride("HeadServer1", base);
    eng().prefs().SetOverride("HeadServer2", base);
    // The peer reports its own public key. Both key settings take it before Open(), since opening
    // sends the first request over https.
    eng().prefs().SetOverride(game::CertificateValidator::kPubKeySetting, head.info()["pubkey"].get<std::string>());
    eng().prefs().SetOverride(game::CertificateValidator::kMainKeySetting, head.info()["pubkey"].get<std::string>());
    // Counts the requests the peer has written to its record, so it measures what really went out
    // and not what the browser believes it sent.
    auto requests = [&] {
        int n = 0;
        for (auto& line : testsupport::ReadJsonLines(dir.File("head.jsonl")))
            if (line.dump().find("get_servers") != std::string::npos) ++n;
        return n;
    };
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Row("Local One") != nullptr; }));
    EXPECT_EQ(requests(), 1);
    // Ten seconds of game time, with the peer given real time to answer.
    for (int i = 0; i < int(10 / kFrame) + 2; ++i) {
        // 202 frames of 0.05 s, just over ten seconds, enough for the second request and far from
        // a third.
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits for the answer as well as the request, so that the browser is not hidden in the middle
    // of a refresh.
    ASSERT_TRUE(PumpUntil([&] { return requests() == 2 && manager->refreshState() != GameServerManager::ERefreshState::Refreshing; }));
    browser->Hide();
    // Two more requests would fall due in this time if hiding did not stop them.
    Seconds(25);
    // Real time for a stray request to reach the peer and be written down before the last count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Step();
    EXPECT_EQ(requests(), 2);
}

}  // namespace
