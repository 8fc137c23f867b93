/*
 * Checks how an address text is split into host and port, and which start scene the launch options
 * settle on when a server is named on the command line.
 */
#include "session/DirectConnect.h"

#include <gtest/gtest.h>

#include "engine/LaunchOptions.h"

namespace {

TEST(DirectConnectTest, AddressesAndTheLaunchOption) {
    std::string host;
    int port = 0;
    EXPECT_TRUE(game::DirectConnect::ParseAddress("127.0.0.1:8005", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8005);
    // The split is at the last colon, so an IPv6 host keeps its own: "::1:7" gives "::1" and port
    // 7.
    EXPECT_TRUE(game::DirectConnect::ParseAddress("::1:7", host, port));
    EXPECT_EQ(host, "::1");
    for (const char* bad : {"host", "h:", "h:x", "h:70000", "h:-1"})
        EXPECT_FALSE(game::DirectConnect::ParseAddress(bad, host, port)) << bad;

    std::string error;
    const char* withConnect[] = {"c", "--connect", "127.0.0.1:8005"};
    auto o = engine::LaunchOptions::Parse(3, withConnect, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->startScene, game::DirectConnect::kSceneName);
    // A scene named outright wins over the one that a connect address would otherwise choose.
    const char* named[] = {"c", "--scene", "sample", "--connect", "127.0.0.1:8005"};
    o = engine::LaunchOptions::Parse(5, named, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->startScene, "sample");
    const char* listed[] = {"c", "--server", "Local Server 2"};
    o = engine::LaunchOptions::Parse(3, listed, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->server, "Local Server 2");
    EXPECT_EQ(o->startScene, game::DirectConnect::kSceneName);
    // An empty server name fails the whole parse.
    const char* empty[] = {"c", "--server", ""};
    EXPECT_FALSE(engine::LaunchOptions::Parse(3, empty, error));
}

}  // namespace
