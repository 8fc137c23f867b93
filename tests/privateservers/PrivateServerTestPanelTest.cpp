// The developer test panel against the local root service: its two requests, what it logs, that the password
// never reaches the log, and that it sends to https addresses only.
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "privateservers/PrivateServerTestController.h"
#include "privateservers/RootServiceFixture.h"

using game::PrivateServerTestController;

namespace {

class PrivateServerTestPanelTest : public testsupport::RootServiceTest {
protected:
    // The address field is linked before the first Step, so the panel has it when its first frame
    // runs, and the text is set only afterwards. The name contains a space and "&" to test how it
    // is sent.
    PrivateServerTestController* Panel(const std::string& address) {
        auto* o = engine::GameObject::Create("panel");
        auto* field = engine::GameObject::Create("field", o)->AddComponent<engine::ui::InputField>();
        auto* c = o->AddComponent<PrivateServerTestController>();
        c->addrField = engine::Ref<engine::ui::InputField>(field);
        Step();
        field->SetTextWithoutNotify(address);
        c->serverId = "S";
        c->serverName = "Test & Co";
        return c;
    }
    bool Logged(const engine::LogCapture& log, const std::string& text) {
        // Replies arrive while frames run, so the log has to be polled. The limit of 15 leaves
        // room for a request that uses its full ten seconds.
        return Until([&] { return log.Contains(text); }, 15);
    }
};

TEST_F(PrivateServerTestPanelTest, StatusAndStartAreLoggedWithoutThePassword) {
    // Rules for the same path are used up in order: the first status request gets state 2, the
    // second state 3.
    StartRoot(R"([{"path": "GetPrivateServerStatus", "online": 2},
                  {"path": "ActivatePrivateServer", "body": "x"},
                  {"path": "GetPrivateServerStatus", "online": 3}])");
    engine::LogCapture log;
    // The address ends with a slash, yet the logged request has only one between address and path.
    auto* panel = Panel(rootUrl() + "/");
    panel->OnGetStatusClicked();
    EXPECT_TRUE(log.Contains("Start GetStatusWebRequest..."));
    EXPECT_TRUE(log.Contains(rootUrl() + "/GetPrivateServerStatus/?serverId=S&loginCode=&loginHash=&userId=user-1&userPass="));
    ASSERT_TRUE(Logged(log, "Server S is online"));
    EXPECT_TRUE(panel->serverStatus);

    panel->OnActivateServerClicked();
    EXPECT_TRUE(log.Contains("Start OnActivateServer..."));
    // The body "x" is no JSON, so the panel is left without a response to read and logs that as
    // well as the raw text.
    ASSERT_TRUE(Logged(log, "request.respond is null"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Exception caught. response string is: x"));
    auto q = Queries("ActivatePrivateServer");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]["query"]["serverName"], "VGVzdCAmIENv");
    EXPECT_EQ(q[0]["query"]["userPass"], kPassword);

    // Another state logs nothing more.
    log.Clear();
    panel->OnGetStatusClicked();
    Until([&] { return Queries("GetPrivateServerStatus").size() == 2; });
    // The service counts a request before its reply has been handled here. The extra frames give
    // the reply time to be logged, if it were.
    Step(10);
    EXPECT_FALSE(log.Contains("Server S is"));
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find("p&w"), std::string::npos) << l.text;
}

TEST_F(PrivateServerTestPanelTest, APlainHttpAddressIsRefused) {
    StartRoot();
    engine::LogCapture log;
    auto* panel = Panel("http://127.0.0.1:9");
    panel->OnGetStatusClicked();
    panel->OnActivateServerClicked();
    // One error for each of the two clicks.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("The test panel sends requests to https addresses only."));
    Step(5);
    EXPECT_TRUE(Queries().empty());
}

}  // namespace
