/*
 * Checks the server record: reading it from JSON, splitting its combined text fields and deriving
 * values from them. FromJson takes the fields as they come, and ProcessExtra then splits serverId
 * and addr and parses the classifier and settings texts, so the tests of those parts call the two
 * in that order. The type field packs several small values into one integer, which the accessors,
 * the head server filter and the ticket lookup read. Input of the wrong type or form leaves a
 * default or an empty optional rather than stopping the read.
 */
#include "core/services/GameServerInfo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Base64.h"
#include "core/services/HeadServerWebRequest.h"
#include "engine/Log.h"

using game::GameServerInfo;

namespace {

TEST(GameServerInfoTest, ProcessExtraSplitsIdAndAddress) {
    struct Row {
        std::string serverId, addr;
        std::string id;
        // An empty optional and an empty string are different results here: "A " has no extraId,
        // while "A  B" has an empty one.
        std::optional<std::string> extraId, host, extraAddr, language;
    } rows[] = {
        {"A B C", "h", "A", "B", "h", std::nullopt, std::nullopt},
        {"A ", "h", "A", std::nullopt, "h", std::nullopt, std::nullopt},
        {"A  B", "h  desc", "A", "", "h", "desc", std::nullopt},
        {"A", "h none", "A", std::nullopt, "h", std::nullopt, std::nullopt},
        {"A", "h d {\"language\": \"en\", \"tier\": 1}", "A", std::nullopt, "h", "d", "en"},
        {"A", "h.example  none  {\"tier\": 2, \"language\": \"ja\", \"expression\": \"true\"}", "A", std::nullopt,
         "h.example", std::nullopt, "ja"},
        {"A", "", "A", std::nullopt, "", std::nullopt, std::nullopt},
    };
    // serverId is split at each single space, so the second space of "A  B" ends an empty part,
    // and the C of "A B C" is dropped. In addr a run of spaces counts as one gap, the word none
    // stands for no extra text, and a part starting with a brace is the classifier.
    for (auto& r : rows) {
        auto s = GameServerInfo::FromJson({{"serverId", r.serverId}, {"addr", r.addr}});
        s.ProcessExtra();
        // The "-" makes a missing id differ from every expected one.
        EXPECT_EQ(s.serverId.value_or("-"), r.id) << r.serverId;
        EXPECT_EQ(s.extraId, r.extraId) << r.serverId;
        EXPECT_EQ(s.addr, r.host) << r.addr;
        EXPECT_EQ(s.extraAddr, r.extraAddr) << r.addr;
        EXPECT_EQ(s.classifier ? s.classifier->language : std::nullopt, r.language) << r.addr;
    }
}

TEST(GameServerInfoTest, ClassifierAndSettingsTextsThatDoNotParseAreDropped) {
    engine::LogCapture log;
    // Here "{bad" is the classifier part of the address, and "x" is the settings text.
    auto s = GameServerInfo::FromJson({{"serverId", "QUJD"}, {"addr", "h d {bad"}, {"settingsJson", "x"}});
    s.ProcessExtra();
    EXPECT_FALSE(s.classifier);
    EXPECT_EQ(s.majorLanguage(), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Deserialize classifier json failed."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Deserialize server settings failed."));
    // The two failures end differently: the classifier stays empty, while the settings become a
    // default object that callers can read.
    ASSERT_TRUE(s.settings);
    EXPECT_EQ(*s.settings, game::PrivateServerSettings{});

    auto t = GameServerInfo::FromJson(
        {{"serverId", "QUJD"}, {"addr", "h d {\"tier\": 3, \"language\": \"ko\"}"}, {"settingsJson", "{\"h\":1,\"e\":6}"}});
    t.ProcessExtra();
    ASSERT_TRUE(t.classifier && t.settings);
    EXPECT_EQ(t.classifier->tier, 3);
    EXPECT_EQ(t.majorLanguage(), "ko");
    EXPECT_EQ(t.settings->h, 1);
    EXPECT_EQ(t.settings->e, 6);
    // A key missing from the settings text keeps its default.
    EXPECT_EQ(t.settings->m, 0);

    // An empty address stops early: what the reader gave stays.
    auto u = GameServerInfo::FromJson({{"serverId", "A"}, {"addr", ""}, {"extraAddr", "kept"}});
    u.ProcessExtra();
    EXPECT_EQ(u.extraAddr.value_or(""), "kept");
    EXPECT_FALSE(u.settings);
    EXPECT_FALSE(u.classifier);
}

TEST(GameServerInfoTest, TheTotalLine) {
    auto a = GameServerInfo::FromJson({{"currPlayers", 3}, {"maxPlayers", 10}, {"currObservers", 1}, {"maxObservers", 4}});
    auto b = GameServerInfo::FromJson({{"currPlayers", 2}, {"maxPlayers", 5}, {"maxObservers", -1}});
    auto sum = GameServerInfo::MakeSumRecord({&a, &b});
    EXPECT_EQ(sum.serverId.value_or("-"), "");
    // The value 64 is what makes online() read as Dummy on the next line, which marks the record
    // as a total and not a real server.
    EXPECT_EQ(sum.type, 64);
    EXPECT_EQ(sum.online(), int(GameServerInfo::EOnline::Dummy));
    // 3 + 2 players plus the 1 observer of the first server: the total counts observers as
    // players, so its own observer count is 0.
    EXPECT_EQ(sum.currPlayers, 6);
    EXPECT_EQ(sum.maxPlayers, 15);
    EXPECT_EQ(sum.currObservers, 0);
    // The -1 of the second server is left out of the sum; adding it would give 3.
    EXPECT_EQ(sum.maxObservers, 4);
    ASSERT_TRUE(sum.classifier);
    EXPECT_EQ(sum.majorLanguage(), "none");
    EXPECT_EQ(sum.classifier->expression.value_or(""), "true");
}

TEST(GameServerInfoTest, TicketEventId) {
    // 266 is 256 + 8 + 2. Bit 3 makes the ticket value 2, and then the event id is the second part
    // of serverId. With 1 << 2 below, the ticket value is 1 and serverId itself is the event id;
    // with type 0 there is none.
    auto s = GameServerInfo::FromJson({{"serverId", "RXZlbnQ= evt42"}, {"addr", "h"}, {"type", 266}});
    s.ProcessExtra();
    EXPECT_EQ(s.TicketEventId().value_or(""), "evt42");
    auto t = GameServerInfo::FromJson({{"serverId", "RXZlbnQ="}, {"addr", "h"}, {"type", 1 << 2}});
    t.ProcessExtra();
    EXPECT_EQ(t.TicketEventId().value_or(""), "RXZlbnQ=");
    auto n = GameServerInfo::FromJson({{"serverId", "Tm9ybWFs"}, {"addr", "h"}, {"type", 0}});
    n.ProcessExtra();
    EXPECT_FALSE(n.TicketEventId());
}

TEST(GameServerInfoTest, MistypedFieldsKeepTheirDefaultsWithALogLine) {
    engine::LogCapture log;
    // 1LL << 40 does not fit a 32-bit integer, so it is refused instead of being cut down. The
    // number 1 is not taken as true either.
    auto s = GameServerInfo::FromJson({{"port", "7"},
                                       {"maxPlayers", 1LL << 40},
                                       {"shutdown", 1},
                                       {"serverId", 5},
                                       {"addr", nullptr},
                                       {"classifier", "x"}});
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.maxPlayers, 0);
    EXPECT_FALSE(s.shutdown);
    EXPECT_FALSE(s.serverId);
    EXPECT_FALSE(s.addr);
    EXPECT_FALSE(s.classifier);
    for (const char* line : {"Server record field port ignored: not an integer", "Server record field maxPlayers ignored: out of range",
                             "Server record field shutdown ignored: not a boolean", "Server record field serverId ignored: not a text",
                             "Server record field classifier ignored: not an object"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, line)) << line;
    EXPECT_FALSE(log.Contains("field addr"));  // null is absent
}

TEST(GameServerInfoTest, TypeBitsAndFilter) {
    // 0x0109 sets bits 0, 3 and 8. visibility reads 1 from bit 0, ticket reads 2 because its field
    // starts at bit 2, and observe reads 1 from bit 8.
    auto s = GameServerInfo::FromJson({{"type", 0x0109}, {"serverId", "x"}, {"addr", "h"}, {"port", "7"}});
    EXPECT_EQ(s.visibility(), 1);
    EXPECT_EQ(s.ticket(), 2);
    EXPECT_EQ(s.online(), 0);
    EXPECT_EQ(s.observe(), 1);
    EXPECT_EQ(s.port, 0);  // a mistyped key keeps the default
    EXPECT_FALSE(game::HeadServerWebRequest::FilterAfterDeserialize(&s));
    // Only the type changes between the two calls, so the type bits alone caused the refusal
    // above.
    s.type = 0;
    EXPECT_TRUE(game::HeadServerWebRequest::FilterAfterDeserialize(&s));
    s.type = 3 << 5;
    EXPECT_FALSE(game::HeadServerWebRequest::FilterAfterDeserialize(&s));
    s.type = 2;
    // An empty address passes the filter, but an absent one does not.
    s.addr = "";
    EXPECT_TRUE(game::HeadServerWebRequest::FilterAfterDeserialize(&s));
    s.addr.reset();
    EXPECT_FALSE(game::HeadServerWebRequest::FilterAfterDeserialize(&s));
    EXPECT_FALSE(game::HeadServerWebRequest::FilterAfterDeserialize(nullptr));
}

TEST(GameServerInfoTest, DisplayNameAndDirectAddress) {
    GameServerInfo s;
    s.serverId = engine::Base64Encode("\u4e16\u754c Server");
    EXPECT_EQ(s.DisplayName(), "\u4e16\u754c Server");
    // "~" is not in the Base64 alphabet, so the id cannot be decoded and is shown as it stands.
    s.serverId = "plain~name";
    EXPECT_EQ(s.DisplayName(), "plain~name");
    auto d = GameServerInfo::ForAddress("127.0.0.1", 8005);
    EXPECT_EQ(d.addr.value_or(""), "127.0.0.1");
    EXPECT_EQ(d.port, 8005);
    EXPECT_EQ(d.DisplayName(), "127.0.0.1:8005");
    EXPECT_EQ(d.ticket(), 0);
}

TEST(GameServerInfoTest, EventTicketKeepsItsKeyOrder) {
    game::EventTicket t;
    t.eventId = "e";
    t.ticketId = "t";
    t.expireMills = 5;
    // Plain nlohmann::json sorts its keys, which would put description first, so comparing the
    // whole text pins the order. Unset texts are written as null, not left out.
    EXPECT_EQ(t.ToJson().dump(),
              "{\"eventId\":\"e\",\"ticketId\":\"t\",\"signature\":null,\"description\":null,\"expireMills\":5}");
    // This parse goes through the sorting type, so reading back must not depend on key order.
    auto back = game::EventTicket::FromJson(nlohmann::json::parse(t.ToJson().dump()));
    EXPECT_EQ(back.eventId, t.eventId);
    EXPECT_EQ(back.expireMills, 5);
}

}  // namespace
