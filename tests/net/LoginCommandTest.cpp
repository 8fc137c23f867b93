/*
 * Checks how a login is put together, from session values to the finished line. MakeLoginParams
 * gathers the values into a parameter object, ToJson writes that object with a fixed field order,
 * and LoginLine joins the account text, a signature and the encoded parameters. Whole strings are
 * compared, so a reordered field or a changed blank fails a test. The last test goes through a
 * controller in a scene and covers the refusal to send.
 */
#include "net/CommandController.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/GlobalSettingsManager.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "core/IFeatureCombo.h"
#include "support/GameFixture.h"

using game::CommandController;

namespace {

// Gives MakeLoginParams a feature list chosen by the test; an empty list has to appear in the JSON
// as [], not be left out.
struct Features : game::IFeatureCombo {
    std::vector<int> ids;
    std::vector<int> features() const override { return ids; }
    bool IsAccessible(int id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    bool legalTime() const override { return true; }
};

class LoginCommandTest : public testsupport::GameTest {};

TEST_F(LoginCommandTest, PlainSessionParameters) {
    Features none;
    // The 99 is passed with the flag before it false, and the JSON then has targetId -1 and mode
    // 0. Without a ticket its three fields are written as empty strings.
    auto p = CommandController::MakeLoginParams(std::nullopt, false, 99, "", "", false, false, none);
    EXPECT_EQ(p.ToJson(),
              "{\"firstLanguage\":\"\",\"secondLanguage\":\"\",\"entitlements\":[],\"version\":\"3.1.0.1\","
              "\"eventId\":\"\",\"ticketId\":\"\",\"signature\":\"\",\"mode\":0,\"targetId\":-1,\"loginCode\":\"\","
              "\"loginHash\":\"\",\"powerUser\":false,\"ownAnyPrivateServer\":false,\"features\":[],\"freeUser\":false,"
              "\"desiresRebirth\":false,\"lifeScore\":0}");
}

// The expected line was computed separately (Python's json-free string, base64 and hmac modules).
TEST_F(LoginCommandTest, TheLineIsByteExact) {
    // The language is set on a shared settings object, since MakeLoginParams has no argument for
    // it. The plain test expects it empty, so a value that outlived this test could break that
    // one.
    game::GlobalSettingsManager::instance().SetFirstLanguage("zh");
    Features f;
    f.ids = {5, 12};
    game::EventTicket ticket;
    ticket.eventId = "ev";
    ticket.ticketId = "t1";
    ticket.signature = "sig";
    auto p = CommandController::MakeLoginParams(ticket, true, 77, "", "", false, true, f);
    const std::string params =
        "eyJmaXJzdExhbmd1YWdlIjoiemgiLCJzZWNvbmRMYW5ndWFnZSI6IiIsImVudGl0bGVtZW50cyI6W10sInZlcnNpb24iOiIzLjEuMC4xIiwiZXZl"
        "bnRJZCI6ImV2IiwidGlja2V0SWQiOiJ0MSIsInNpZ25hdHVyZSI6InNpZyIsIm1vZGUiOjEsInRhcmdldElkIjo3NywibG9naW5Db2RlIjoiIiwi"
        "bG9naW5IYXNoIjoiIiwicG93ZXJVc2VyIjpmYWxzZSwib3duQW55UHJpdmF0ZVNlcnZlciI6dHJ1ZSwiZmVhdHVyZXMiOls1LDEyXSwiZnJlZVVz"
        "ZXIiOmZhbHNlLCJkZXNpcmVzUmViaXJ0aCI6ZmFsc2UsImxpZmVTY29yZSI6MH0=";
    // Neither the second argument nor 4242 appears in the expected line. The argument includes two
    // bytes above 127, and the two blanks before the parameters count as part of the line.
    EXPECT_EQ(CommandController::LoginLine("specialAndroid-X", "pw\xc3\xbc", 4242, false, p),
              "LOGIN specialAndroid-X 179CA5AE35C5D435D0779251F564DAF2AEA5A8F4 dummy 0  " + params);
}

TEST_F(LoginCommandTest, SignatureDependsOnTheSequenceNumber) {
    EXPECT_EQ(CommandController::Sign("k", 1, "abc"), CommandController::Sign("k", 1, "abc"));
    EXPECT_NE(CommandController::Sign("k", 1, "abc"), CommandController::Sign("k", 2, "abc"));
    // Forty characters are the length of a 20-byte digest written in hex.
    EXPECT_EQ(CommandController::Sign("k", 1, "abc").size(), 40u);
    // non-ASCII text in a parameter stays ASCII on the wire
    game::LoginExtraParams p;
    p.loginCode = "\u4e16";
    EXPECT_NE(p.ToJson().find("\\u4e16"), std::string::npos);
}

TEST_F(LoginCommandTest, NothingIsSentWithoutAConnectionOrPassword) {
    NewScene();
    // The controller is never given a connection, so Login has to return false and log why.
    auto* c = engine::GameObject::Create("c")->AddComponent<CommandController>();
    Features f;
    engine::LogCapture log;
    EXPECT_FALSE(c->Login(1, false, std::nullopt, false, -1, "", "", false, false, f));
    EXPECT_TRUE(log.Contains("Login not sent"));
}

}  // namespace
