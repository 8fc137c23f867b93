/*
 * Covers the server list manager without a network: tests hand it a raw list and check the
 * filtered list, the stored tickets, the remembered selection and the random choice of a server to
 * observe. Preferences are its lasting memory, so tests that need earlier state write it before
 * creating the manager. The last test goes through the lobby controller and checks which manager
 * fields each way into the game leaves for the next scene.
 */
#include "lobby/GameServerManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Text.h"
#include "lobby/LobbyUIController.h"
#include "core/VersionManager.h"
#include "privateservers/PrivateServerInfo.h"
#include "support/GameFixture.h"

using game::GameServerInfo;
using game::GameServerManager;

namespace {

class GameServerManagerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
    }
    engine::Preferences& prefs() { return eng().prefs(); }
    int64_t now() { return eng().time().UtcNowMillis(); }
    // A manager that does not refresh by itself (not stepped before the test sets its list).
    GameServerManager& Manager() {
        auto* obj = engine::GameObject::Create("GameServerManager");
        return *obj->AddComponent<GameServerManager>();
    }
    // Builds a server from JSON and then runs ProcessExtra, since a list set by hand has to arrive
    // already processed. An id such as "RXZ evt1" carries the event's id after the blank.
    static GameServerManager::ServerPtr Server(const std::string& id, int type, const std::string& addr = "127.0.0.1",
                                               const std::string& version = "") {
        auto s = std::make_shared<GameServerInfo>(GameServerInfo::FromJson(
            {{"serverId", id}, {"type", type}, {"addr", addr}, {"port", 8005}, {"version", version}}));
        s->ProcessExtra();
        return s;
    }
};

TEST_F(GameServerManagerTest, TicketServersAreListedOnceTheirTicketIsStored) {
    auto& m = Manager();
    int raised = 0;
    auto sub = m.refreshedEvent().Subscribe([&] { ++raised; });
    m.SetRawServerList(GameServerManager::ServerList{Server("T25l", 256), Server("RXZ evt1", 266)});
    // The event is raised although one server was held back: the one bound to evt1 has no ticket
    // yet.
    EXPECT_EQ(raised, 1);
    ASSERT_TRUE(m.serverList());
    EXPECT_EQ(m.serverList()->size(), 1u);
    m.SetEventTicket("evt1", "t1", "sig", "Welcome", "");
    // Storing a ticket filters the raw list again and raises the event, with no new list needed.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(m.serverList()->size(), 2u);
    const auto stored = nlohmann::json::parse(prefs().GetString(GameServerManager::kEventTicketsTag));
    ASSERT_EQ(stored["tickets"].size(), 1u);
    EXPECT_EQ(stored["tickets"][0]["ticketId"], "t1");
    const int64_t expiry = stored["tickets"][0]["expireMills"].get<int64_t>();
    // A ticket given no expiry gets the default life, counted from the moment of the call; the 5
    // ms allow for the time between that call and this one.
    EXPECT_NEAR(double(expiry - now()), double(GameServerManager::kDefaultTicketLifeMillis), 5.0);
    // the same event: replaced in place
    m.SetEventTicket("evt1", "t2", "sig", "", std::to_string(now() + 60'000));
    EXPECT_EQ(m.tickets().size(), 1u);
    EXPECT_EQ(m.GetActiveEventTicket("evt1")->ticketId.value_or(""), "t2");
    // A ticket is matched by event and ticket id together, so the replaced t1 no longer counts
    // although its event still has a ticket.
    EXPECT_TRUE(m.HasEventTicket("evt1", "t2"));
    EXPECT_FALSE(m.HasEventTicket("evt1", "t1"));
    // expired: only the toast
    m.SetEventTicket("evt2", "t3", "sig", "", "2001-02-03T04:05:06Z");
    // The count stays at one because an expired ticket is not stored, even for an event that had
    // none.
    EXPECT_EQ(m.tickets().size(), 1u);
}

TEST_F(GameServerManagerTest, TicketExpiryTexts) {
    // The first rows write one instant in several ways: 00:13:20 at +02:00 is 22:13:20 UTC on the
    // day before, and the fraction .0004 is below a millisecond and is dropped. A bare date means
    // midnight UTC, 80,000 seconds earlier. Missing or unreadable text, such as a month 13, falls
    // back to the default life.
    struct Row {
        std::optional<std::string> text;
        int64_t expected;  // -1: the 28-day default
    } rows[] = {
        {"1700000000000", 1700000000000},
        {"2023-11-14T22:13:20Z", 1700000000000},
        {"2023-11-14T22:13:20.0004Z", 1700000000000},
        {"2023-11-14 22:13:20", 1700000000000},
        {"2023-11-15T00:13:20+02:00", 1700000000000},
        {"2023/11/14", 1699920000000},
        {"", -1},
        {std::nullopt, -1},
        {"soon", -1},
        {"2023-13-01", -1},
    };
    for (auto& r : rows) {
        const int64_t got = GameServerManager::ParseTicketExpiry(r.text);
        // The default is counted from now, so it can be compared only within a tolerance; parsed
        // dates must match exactly.
        if (r.expected < 0)
            EXPECT_NEAR(double(got - now()), double(GameServerManager::kDefaultTicketLifeMillis), 5.0) << r.text.value_or("(none)");
        else
            EXPECT_EQ(got, r.expected) << *r.text;
    }
}

TEST_F(GameServerManagerTest, StoredTicketsDropTheExpiredAtCreation) {
    nlohmann::json j = {{"tickets",
                         {{{"eventId", "old"}, {"ticketId", "a"}, {"expireMills", now() - 1}},
                          {{"eventId", "new"}, {"ticketId", "b"}, {"expireMills", now() + 100000}}}}};
    // Stored before the manager exists, because the tickets are loaded and pruned at its creation.
    prefs().SetString(GameServerManager::kEventTicketsTag, j.dump());
    auto& m = Manager();
    ASSERT_EQ(m.tickets().size(), 1u);
    EXPECT_EQ(m.tickets()[0].eventId.value_or(""), "new");
    // The pruned list is also written back, so the expired ticket is gone from the preferences and
    // not just from memory.
    EXPECT_EQ(nlohmann::json::parse(prefs().GetString(GameServerManager::kEventTicketsTag))["tickets"].size(), 1u);
}

TEST_F(GameServerManagerTest, SelectionIsRememberedAndAMissingOneForgotten) {
    prefs().SetString(GameServerManager::kLastServerIdTag, "QQ==");
    auto& m = Manager();
    m.SetRawServerList(GameServerManager::ServerList{Server("T25l", 256), Server("QQ==", 0)});
    // Nobody called SelectServer: the arrival of a list holding the remembered id selects it.
    ASSERT_TRUE(m.selected());
    EXPECT_EQ(m.selected()->serverId.value_or(""), "QQ==");
    // a refresh without it keeps the selection as it was
    m.SetRawServerList(GameServerManager::ServerList{Server("T25l", 256)});
    EXPECT_EQ(m.selected()->serverId.value_or(""), "QQ==");
    EXPECT_FALSE(m.SelectServer("nope"));
    // The fallback "x" tells a preference stored as empty from one that was removed, which would
    // return "x".
    EXPECT_EQ(prefs().GetString(GameServerManager::kLastServerIdTag, "x"), "");
    // nothing selected and the remembered id missing from the list: the preference is cleared
    prefs().SetString(GameServerManager::kLastServerIdTag, "gone");
    m.SetRawServerList(GameServerManager::ServerList{Server("T25l", 256)});
    EXPECT_FALSE(m.selected());
    EXPECT_EQ(prefs().GetString(GameServerManager::kLastServerIdTag, "x"), "");
    // a list that is none: an empty filtered list
    m.SetRawServerList(std::nullopt);
    // Having no raw list still gives a filtered list, so readers see an empty one and lookups
    // return null.
    ASSERT_TRUE(m.serverList());
    EXPECT_TRUE(m.serverList()->empty());
    EXPECT_EQ(m.FindServerInfo("T25l", false), nullptr);
}

TEST_F(GameServerManagerTest, RandomObservingWeighsByPlayers) {
    auto& m = Manager();
    // A fixed seed makes the draws repeatable, so the share measured below does not vary from run
    // to run.
    m.SeedRandom(7);
    const std::string v = std::to_string(game::VersionManager::instance().data());
    // The observing state sits in the type from bit 8 up: 1 gives 256, which can be observed,
    // while 0 and 2 are passed over. The version must equal the program's data version as well.
    auto observable = [&](const std::string& id, int players, int observers, int maxObservers, int observe = 1) {
        auto s = Server(id, observe << 8, "127.0.0.1", v);
        s->currPlayers = players;
        s->currObservers = observers;
        s->maxObservers = maxObservers;
        return s;
    };
    EXPECT_EQ(m.PickRandomServerToObserve(), nullptr);  // no list
    // The server is eligible but has no players, so its weight is zero and nothing can be drawn.
    m.SetRawServerList(GameServerManager::ServerList{observable("zero", 0, 0, 5)});
    EXPECT_EQ(m.PickRandomServerToObserve(), nullptr);
    // 10 (5 players, few observers: doubled) against 3 (3 players, half full); the ineligible never
    auto a = observable("a", 5, 2, 5), b = observable("b", 3, 1, 2);
    // The ineligible servers made by the helper have 50 players each, so one slipping through
    // would be drawn often and fail the loop's assertion at once.
    m.SetRawServerList(GameServerManager::ServerList{b, a, observable("off", 50, 0, 5, 0), observable("dev", 50, 0, 5, 2),
                                                     observable("full", 50, 5, 5), observable("none", 50, 0, 0),
                                                     Server("old", 1 << 8, "127.0.0.1", "3.2.0")});
    int picksA = 0;
    const int n = 13000;
    for (int i = 0; i < n; ++i) {
        auto p = m.PickRandomServerToObserve();
        ASSERT_TRUE(p == a || p == b);
        picksA += p == a;
    }
    // The expected share is about 0.769. Over 13,000 draws its standard deviation is near 0.004,
    // so 0.02 leaves ample room for chance yet would catch a missing doubling, which gives 5/8 or
    // 0.625.
    EXPECT_NEAR(double(picksA) / n, 10.0 / 13.0, 0.02);
}

TEST_F(GameServerManagerTest, HandOffEntryPointsWriteTheirFields) {
    // An empty scene is enough, as the test looks only at the pending load and steps no frame that
    // would carry it out.
    eng().scenes().Register("game", [](engine::Scene&) {});
    auto& m = Manager();
    auto* panel = engine::ui::CreateCanvas("Waiting");
    auto* text = engine::ui::CreateText("Text", &panel->gameObject(), "Loading", 14);
    auto* lobby = engine::GameObject::Create("Lobby")->AddComponent<game::LobbyUIController>();
    lobby->waitingPanel = engine::Ref<engine::GameObject>(&panel->gameObject());
    const std::string v = std::to_string(game::VersionManager::instance().data());
    auto selected = Server("QQ==", 1 << 8, "127.0.0.1", v);
    // Four players and room for three observers make this server eligible for the random choice
    // near the end.
    selected->currPlayers = 4;
    selected->maxObservers = 3;
    m.SetRawServerList(GameServerManager::ServerList{selected});
    ASSERT_TRUE(m.SelectServer("QQ=="));
    auto pserver = std::make_shared<game::PrivateServerInfo>();
    auto other = Server("Qg==", 0);

    struct Fields {
        std::shared_ptr<game::PrivateServerInfo> privateServer;
        GameServerManager::ServerPtr publicServer;
        bool observer, rebirth;
        int target;
        bool banish;
        std::string panelText;
    };
    // Compares the manager with the expected fields, then hides the panel and resets its text so
    // that the next entry point has to set them itself. The manager's fields are not reset: the
    // calls build on each other, and their order matters.
    auto check = [&](const char* what, const Fields& f) {
        EXPECT_EQ(m.privateServer, f.privateServer) << what;
        EXPECT_EQ(m.publicServer, f.publicServer) << what;
        EXPECT_EQ(m.isObserverMode, f.observer) << what;
        EXPECT_EQ(m.isRebirthDesired, f.rebirth) << what;
        EXPECT_EQ(m.observeTargetId, f.target) << what;
        EXPECT_EQ(m.enableObserverBanish, f.banish) << what;
        EXPECT_EQ(text->text, f.panelText) << what;
        EXPECT_TRUE(panel->gameObject().activeSelf()) << what;
        EXPECT_EQ(eng().scenes().pendingLoad(), "game") << what;
        panel->gameObject().SetActive(false);
        text->text = "Loading";
    };
    panel->gameObject().SetActive(false);
    // With no server passed as the last argument, the selected one becomes the public server.
    lobby->ObserveGame(12, pserver, true, nullptr);
    check("observe a private life", {pserver, selected, true, false, 12, true, "Starting Observation..."});
    lobby->JoinSelectedPublicServer();
    check("join", {nullptr, selected, false, false, -1, true, "Loading"});  // banishment left as it was
    lobby->RebirthOnSelectedPublicServer();
    check("rebirth", {nullptr, selected, false, true, -1, true, "Loading"});
    lobby->JoinPrivateServer(pserver);
    // The rebirth flag is still true from the call before; joining a private server clears the
    // public server but leaves this flag alone.
    check("private", {pserver, nullptr, false, true, -1, true, "Loading"});
    lobby->ObserveGame(-1, nullptr, false, other);
    // The server passed in takes the place of the selected one, and observing sets both the
    // rebirth and the banishment flags anew.
    check("observe override", {nullptr, other, true, false, -1, false, "Starting Observation..."});
    lobby->OnRandomObserveClicked();
    // The selected server is the only one in the list, so the draw has one possible result.
    check("random observe", {nullptr, selected, true, false, -1, false, "Starting Observation..."});

    // Nothing for none, and a toast when no one can be observed.
    m.isRebirthDesired = false;
    lobby->JoinPrivateServer(nullptr);
    EXPECT_FALSE(m.isRebirthDesired);
    // The remaining server has type 0 and cannot be observed, so the click finds no candidate. The
    // panel stays hidden and the public server keeps its value from the last successful call.
    m.SetRawServerList(GameServerManager::ServerList{other});
    engine::LogCapture log;
    lobby->OnRandomObserveClicked();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(m.publicServer, selected);
}

}  // namespace
