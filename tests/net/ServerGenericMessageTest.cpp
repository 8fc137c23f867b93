// Generic server notices: the format in the user's language, the argument kinds (plain, base64 words, the
// client's notice types by name, never any other type) and the format's failure.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/GlobalSettingsManager.h"
#include "net/ServerGenericMessage.h"
#include "session/NoticeTypes.h"
#include "support/EngineFixture.h"

namespace {

using game::ServerGenericMessage;

class GenericNoticeTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Notice types are found by name, so they are registered before an argument is turned into
        // text.
        game::RegisterNoticeTypes();
    }
    // Converts one argument without a message around it, so the table shows the conversion alone.
    static std::string Arg(const std::string& type, const std::string& value) {
        return ServerGenericMessage::GenericArgument{type, value}.ToObject();
    }
};

// An argument that cannot be converted keeps its raw value instead of failing. A base64 value is
// cut at spaces, decoded part by part and joined with single spaces; one bad part, such as
// not*base64, leaves the whole value as it came.
TEST_F(GenericNoticeTest, ArgumentsBecomeTheirTexts) {
    struct Case {
        const char* type;
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"plain", "a b", "a b"},
        {"base64", "SGVsbG8= V29ybGQ=", "Hello World"},
        {"base64", "  SGVsbG8=   V29ybGQ=  ", "Hello World"},  // empty parts dropped
        {"base64", "SGVsbG8= not*base64", "SGVsbG8= not*base64"},
        {"base64", "5LiW55WM", "\xE4\xB8\x96\xE7\x95\x8C"},
        {"ObserveUtils.NoSuchKind", "12", "12"},
        {"System.IO.File", "/etc/passwd", "/etc/passwd"},  // only the client's notice kinds are made
        {"ObserveUtils.CurseFailed", "3", "You have already registered a vote."},
        {"ObserveUtils.CurseFailed", "  3", "You have already registered a vote."},  // white space before
        // One text constructor: two tokens fit no constructor.
        {"ObserveUtils.CurseFailed", "3 4", "3 4"},
        {"ObserveUtils.CurseFailed", "3,4", "3,4"},
        // No parameterless constructor: the raw (empty) value.
        {"ObserveUtils.AlreadyCursed", "", ""},
        {"ObserveUtils.AlreadyCursed", "x", "The player is already banished"},
    };
    for (const auto& c : cases) EXPECT_EQ(Arg(c.type, c.value), c.text) << c.type << " '" << c.value << "'";
}

TEST_F(GenericNoticeTest, PrintFillsTheFormatOfTheUsersLanguage) {
    game::GlobalSettingsManager::instance().SetFirstLanguage("zh");
    auto m = ServerGenericMessage::FromJson(
        R"({"format":{"en":"{0} and {1}","zh":"{1} 和 {0}"},"args":[{"type":"plain","value":"a"},)"
        R"({"type":"base64","value":"SGVsbG8= V29ybGQ="}],"minShowSeconds":3,"maxShowSeconds":8,"isPrivate":true})");
    // The zh format puts {1} first, so the second argument leads. The bytes between the two are
    // the UTF-8 form of the Chinese word in the format.
    EXPECT_EQ(m.Print(), "Hello World \xE5\x92\x8C a");
    EXPECT_EQ(m.language().value_or(""), "zh");
    EXPECT_FLOAT_EQ(m.minShowSeconds, 3);
    EXPECT_FLOAT_EQ(m.maxShowSeconds, 8);
    EXPECT_TRUE(m.isPrivate);
    // The language is looked up at each Print and not fixed when the message is parsed: the same
    // object prints Chinese first and English now.
    game::GlobalSettingsManager::instance().SetFirstLanguage("de");
    EXPECT_EQ(m.Print(), "a and Hello World") << "no German text: English";
}

// The first format asks for an argument that was not sent and the second never closes its brace.
// Both are parsed without complaint and throw only from Print, so that is the call a user must
// guard. A message without a format prints without an exception.
TEST_F(GenericNoticeTest, AFormatThatDoesNotMatchItsArgumentsFails) {
    auto one = ServerGenericMessage::FromJson(R"({"format":{"en":"{0} and {1}"},"args":[{"type":"plain","value":"a"}]})");
    EXPECT_THROW(one.Print(), std::exception);
    auto broken = ServerGenericMessage::FromJson(R"({"format":{"en":"{0"},"args":[{"type":"plain","value":"a"}]})");
    EXPECT_THROW(broken.Print(), std::exception);
    auto missing = ServerGenericMessage::FromJson(R"({"args":[]})");
    EXPECT_NO_THROW(missing.Print());
}

}  // namespace
