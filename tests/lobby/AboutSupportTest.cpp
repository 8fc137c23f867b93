/*
 * Drives three lobby pieces, the support button, the about dialog and the healthy-gaming notice,
 * and reads back what a player would get: the opened mail link, the drawn texts and the active
 * flags. Tests build their objects under the lobby root and step frames before looking, since
 * drawing and layout choice happen in a frame. The mail test undoes the link's escaping and
 * enciphering to prove the round trip, while the screen tests vary only the window size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/services/AccountManager.h"
#include "core/StringCipher.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Templates.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/LobbyFixture.h"
#include "lobby/Notices.h"
#include "lobby/SupportButtonController.h"

using game::AboutInformationUIController;
using game::SupportButtonController;

namespace {

TEST(SupportMailTest, TheBodyIsFormEscapedWithBlanksAsPercentTwenty) {
    // A blank becomes %20, so a literal plus has to become %2B to stay distinct. Multi-byte UTF-8
    // is escaped byte by byte: one Chinese character of three bytes gives three escapes.
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"a b+c", "a%20b%2Bc"},
        {"\n", "%0A"},
        {"x:y/z?&=", "x%3Ay%2Fz%3F%26%3D"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"},
        {"Proc_count-1.~", "Proc_count-1.~"},
    };
    for (const auto& r : rows) EXPECT_EQ(SupportButtonController::MyEscapeURL(r.in), r.out) << r.in;
}

class AboutSupportTest : public testsupport::LobbyTest {};

TEST_F(AboutSupportTest, TheMailCarriesTheDeviceAndTheEncipheredIdOnlyWithAPassPhrase) {
    auto* o = engine::ui::InstantiateUnder("SupportButton", root);
    ASSERT_NE(o, nullptr);
    Step();
    EXPECT_TRUE(Drew("Report a problem"));
    auto* support = o->GetComponent<SupportButtonController>();
    const std::string prefix = "mailto:support@hearthgrid.invalid?body=";
    {
        // The capture has to exist before the click, because the line checked at the end of this
        // block is logged during it.
        engine::LogCapture log;
        Click(o);
        ASSERT_FALSE(engine::ui::Dialogs::opened().empty());
        const std::string mail = engine::ui::Dialogs::opened().back();
        // This expectation is built with the same two functions as the mail, so it proves only
        // that they are joined correctly. The literal searches below pin the content.
        EXPECT_EQ(mail, prefix + SupportButtonController::MyEscapeURL(SupportButtonController::MailBody("")));
        EXPECT_NE(mail.find("Please%20Do%20Not%20Modify%20This"), std::string::npos);
        // The renderer named is the one the platform layer reports for this screen.
        const std::string renderer = eng().renderer()->backEndName();
        // With an empty name the next search would also accept a mail whose GPU line is blank.
        ASSERT_FALSE(renderer.empty());
        EXPECT_NE(mail.find("GPU%20name%3A%20" + SupportButtonController::MyEscapeURL(renderer) + "%0A"),
                  std::string::npos)
            << mail;
        EXPECT_EQ(mail.find("GPU%20name%3A%20unknown"), std::string::npos);
        EXPECT_TRUE(log.Contains("SupportPassPhrase"));
    }
    // With the deployment's pass phrase the id goes enciphered and comes back with it.
    eng().prefs().SetOverride(SupportButtonController::kPassPhraseSetting, "8bytes!!");
    eng().prefs().SetString("UserUid", "specialAndroid-0123");
    game::AccountManager::CreateIfNotExist();
    auto* account = game::AccountManager::singleton();
    ASSERT_NE(account, nullptr);
    account->SetUserUid(std::string("specialAndroid-0123"));
    // Called directly this time; the new link is appended to the opened ones, so back() gives this
    // mail and not the clicked one.
    support->EmailUs();
    const std::string mail = engine::ui::Dialogs::opened().back();
    const std::string marker = "Encrypted%20UUID%3A%20";
    const auto at = mail.find(marker);
    ASSERT_NE(at, std::string::npos);
    const auto end = mail.find("%0A", at);
    // The value runs from the marker to the next escaped line break. Base64 text cannot end it
    // early, as its only escaped characters are +, / and =, giving %2B, %2F and %3D.
    std::string escaped = mail.substr(at + marker.size(), end - at - marker.size());
    // Undo the escaping of the base64 text.
    std::string cipher;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '%') {
            cipher += char(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits, and the loop's own increment skips the percent sign: "%2B"
            // is read as 0x2B and adds one '+'.
            i += 2;
        } else {
            cipher += escaped[i];
        }
    }
    EXPECT_EQ(game::Utils::StringCipher::Decrypt(cipher, "8bytes!!"), "specialAndroid-0123");
    // The id has only letters, digits and a hyphen, which the escaping leaves alone, so an id sent
    // in clear would appear in exactly this spelling.
    EXPECT_EQ(mail.find("specialAndroid-0123"), std::string::npos) << "never in clear";
}

TEST_F(AboutSupportTest, DisplayShowsOkAfterItsDelayAndASecondDisplayDoesNotRestartIt) {
    auto* o = engine::ui::InstantiateUnder("AboutInformation", root);
    ASSERT_NE(o, nullptr);
    auto* about = o->GetComponent<AboutInformationUIController>();
    EXPECT_FALSE(o->activeSelf()) << "made hidden";
    about->Display(2);
    Seconds(1.5);
    EXPECT_FALSE(about->okButton->gameObject().activeInHierarchy());
    about->Display(2);  // shown already: nothing
    // Now 2.1 seconds have passed since the first call but only 0.6 since the second. OK can be up
    // only if the second call left the running delay alone.
    Seconds(0.6);
    EXPECT_TRUE(about->okButton->gameObject().activeInHierarchy());
    Key(engine::Key::Return);
    EXPECT_FALSE(o->activeSelf());
    about->Display(0);
    // Checked before any frame is stepped: a delay of zero shows the button within the call
    // itself, also on a dialog that was closed before.
    EXPECT_TRUE(about->okButton->gameObject().activeInHierarchy());
    Step();
    EXPECT_TRUE(Drew("About"));
    EXPECT_TRUE(Drew("I understand"));
}

TEST_F(AboutSupportTest, TheNoticeSaysWhoMakesTheGameAndWhoKeepsItsWorldsInOurOwnWords) {
    struct Case {
        const char* language;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const Case cases[] = {
        {"en", {"Hearthgrid is made by a small independent team.", "Its worlds run on servers kept by their communities."},
         {"adapt", "author", "PC", "original"}},
        {"zh", {"Hearthgrid 由一个独立小团队制作。", "它的世界运行在各自社区维护的服务器上。"}, {"改编", "作者", "电脑"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the dialog is made, so its texts are built in that language
        // from the start.
        Language(c.language);
        auto* o = engine::ui::InstantiateUnder("AboutInformation", root);
        ASSERT_NE(o, nullptr);
        o->GetComponent<AboutInformationUIController>()->Display(0);
        Step();
        std::string drawn;
        for (auto& t : DrawnTexts()) drawn += t + "\n";
        std::string flat = drawn;
        // A wrapped sentence may be drawn as several texts and lose the blank at the break, so
        // line breaks and blanks are removed from both sides before comparing. "Its worlds" and
        // "run" then match "Its worlds run" as "Itsworldsrun". Removing these bytes cannot damage
        // the Chinese text, whose UTF-8 bytes are all above the ASCII range.
        flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
        for (auto& s : c.says) {
            std::string want = s;
            want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
            std::string have = flat;
            have.erase(std::remove(have.begin(), have.end(), ' '), have.end());
            EXPECT_NE(have.find(want), std::string::npos) << s << " not in:\n" << drawn;
        }
        for (auto& s : c.never) EXPECT_EQ(drawn.find(s), std::string::npos) << s;
        // Destroyed at once, so that the next language's frame does not draw this dialog too.
        engine::GameObject::DestroyImmediate(o);
    }
}

}  // namespace

namespace {

// A screen of the given shape.
template <int W, int H>
class ShapedScreenTest : public testsupport::LobbyTest {
protected:
    // The size comes from template parameters because TEST_F constructs the fixture without
    // arguments; each shape is thus its own fixture type.
    engine::EngineConfig Config() override {
        auto c = LobbyTest::Config();
        c.width = W;
        c.height = H;
        return c;
    }
    // Which of the notice's two layouts shows after its first frame.
    std::pair<bool, bool> Layouts() {
        auto* portrait = engine::GameObject::Create("Portrait", root);
        auto* landscape = engine::GameObject::Create("Landscape", root);
        auto* notice = root->AddComponent<game::HealthyGamingDeclarationUIController>();
        notice->portraitGO = engine::Ref<engine::GameObject>(portrait);
        notice->landscapeGO = engine::Ref<engine::GameObject>(landscape);
        // Both references must be set before this frame, in which the notice picks its layout.
        Step();
        return {portrait->activeSelf(), landscape->activeSelf()};
    }
};
using PortraitScreenTest = ShapedScreenTest<360, 640>;
using LandscapeScreenTest = ShapedScreenTest<640, 360>;
using SquareScreenTest = ShapedScreenTest<500, 500>;

TEST_F(PortraitScreenTest, TheHealthyGamingNoticeShowsItsPortraitLayout) {
    EXPECT_EQ(Layouts(), std::make_pair(true, false));
}
TEST_F(LandscapeScreenTest, TheHealthyGamingNoticeShowsItsLandscapeLayout) {
    EXPECT_EQ(Layouts(), std::make_pair(false, true));
}
// Equal sides are the boundary case: 500 by 500 gives landscape, so portrait needs a height
// greater than the width.
TEST_F(SquareScreenTest, ASquareScreenCountsAsLandscape) { EXPECT_EQ(Layouts(), std::make_pair(false, true)); }

}  // namespace
