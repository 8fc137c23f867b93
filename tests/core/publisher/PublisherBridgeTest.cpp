/*
 * Checks the layer between the game and the publisher's SDK in both directions. Calls from the
 * game pass through the SDK manager to a bridge, where a fake records them by method name; answers
 * come back as named text messages that the manager handles in a later frame. Login, online
 * parameters, video availability and the quit request all change through such messages, so a test
 * typically injects one, steps a frame and reads the result. The bridge, the settings and the keys
 * must be in place before the manager is first created, because its start already uses them. The
 * last group runs the desktop bridge instead of the fake, which answers by itself.
 */
#include "core/publisher/SdkManager.h"

#include <gtest/gtest.h>

#include "core/services/AccountManager.h"
#include "core/publisher/AdUtils.h"
#include "core/publisher/DesktopPublisherBridge.h"
#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/OrskSDK.h"
#include "core/publisher/SDK.h"
#include "core/publisher/SdkTools.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Selectable.h"
#include "support/AlertButtons.h"
#include "support/FakePublisherBridge.h"
#include "support/GameFixture.h"

using game::SdkManager;
using game::SdkTools;
using testsupport::FakePublisherBridge;

namespace {

// Reports a fixed local network, so that results do not depend on the connection of the machine
// running the tests.
class Reachable : public engine::IReachability {
public:
    engine::NetworkReachability Get() override { return engine::NetworkReachability::ReachableViaLocalAreaNetwork; }
};

class PublisherBridgeTest : public testsupport::GameTest {
protected:
    // The fake goes in before the manager exists, since the manager's start already makes calls on
    // the bridge, such as Init, that tests count.
    void SetUp() override {
        GameTest::SetUp();
        fake = FakePublisherBridge::Install();
        eng().SetService<engine::IReachability>(std::make_shared<Reachable>());
        NewScene();
    }
    SdkManager& Sdk() {
        auto* m = SdkManager::Instance();
        Step();  // the bridge's object takes its first messages
        return *m;
    }
    // The manager must exist before a message is sent, so call Sdk() first. The step after the
    // injection gives the message a frame in which to be handled.
    void Send(const std::string& method, const std::string& arg = "") {
        fake->Inject(method, arg);
        Step();
    }
    engine::ui::Button* AlertButton(const std::string& label) { return testsupport::AlertButton(eng(), label); }
    std::shared_ptr<FakePublisherBridge> fake;
};

TEST_F(PublisherBridgeTest, TheChannelLogsInAtOnceWithTheDeviceIdAndNoPhoneNumber) {
    auto& sdk = Sdk();
    // The texts start non-empty to show that a query without a login clears both out parameters.
    std::string channel = "x", id = "y";
    EXPECT_FALSE(sdk.IsPlayerLoggedIn(channel, id));
    EXPECT_EQ(channel, "");
    EXPECT_EQ(id, "");
    bool called = false, result = false;
    sdk.ForcePlayerLogin([&](bool ok) {
        called = true;
        result = ok;
    });
    // No frame has been stepped since the request, so the callback must have run inside
    // ForcePlayerLogin itself.
    EXPECT_TRUE(called);
    EXPECT_TRUE(result);
    ASSERT_TRUE(sdk.IsPlayerLoggedIn(channel, id));
    EXPECT_EQ(channel, "official");
    // The device id and the phone number are joined without a separator, and a missing number
    // appears as the text "null".
    EXPECT_EQ(id, "device-1null");
    EXPECT_EQ(fake->CallsOf("Login").size(), 1u);
    EXPECT_EQ(fake->CallsOf("Login")[0].className, "com.dromvel.taptapAd.Main");
}

TEST_F(PublisherBridgeTest, ALoginMessageSplitsIdAndTypeOnlyForTwoParts) {
    // Only a message of exactly two parts carries a type. The row "abc" follows "abc/typeX" and
    // must fall back to "official", so a type from an earlier login does not linger; "a/b/c" keeps
    // its first part as the id and also falls back.
    struct Row {
        const char* message;
        const char* id;
        const char* type;
    } rows[] = {{"abc/typeX", "abc", "typeX"}, {"abc", "abc", "official"}, {"a/b/c", "a", "official"}};
    auto& sdk = Sdk();
    for (const auto& r : rows) {
        Send("OnLoginSucc", r.message);
        std::string channel, id;
        ASSERT_TRUE(sdk.IsPlayerLoggedIn(channel, id)) << r.message;
        EXPECT_EQ(id, r.id) << r.message;
        EXPECT_EQ(channel, r.type) << r.message;
    }
}

TEST_F(PublisherBridgeTest, PhoneInfoSetsTheNamedFieldsAndIgnoresOtherItems) {
    Sdk();
    // Items are separated by '*' and each must be one name and one value around ':'. "junk" has no
    // value and "telephoneNumber:5:5" has three parts, so both are skipped and the phone number
    // keeps its default text "null".
    Send("PhoneInfo", "imei:1*devicemodel:X*junk*telephoneNumber:5:5");
    const auto& p = SdkTools::phoneInfo();
    EXPECT_EQ(p.imei, "1");
    EXPECT_EQ(p.devicemodel, "X");
    EXPECT_EQ(p.telephoneNumber, "null");
    EXPECT_EQ(p.devicebrand, "null");
}

TEST_F(PublisherBridgeTest, OnlineParametersReplaceDefaultsOnlyWithNonEmptyTexts) {
    fake->params = {{"Video", "1"}, {"Interstitial", ""}, {"KWVersion", "7"}};
    Sdk();  // the SDK's start reports nothing by itself here
    // The values wait on the publisher side; the game keeps its default until a GetParamBack
    // message makes it read them.
    EXPECT_EQ(SdkTools::Param("Video"), "0");
    Send("GetParamBack");
    EXPECT_EQ(SdkTools::Param("Video"), "1");
    // An empty text does not overwrite the default "0", and a name the publisher side does not
    // supply keeps its default too.
    EXPECT_EQ(SdkTools::Param("Interstitial"), "0");
    EXPECT_EQ(SdkTools::Param("TimeInterval"), "30");
    // after an error the parameters are read again in a frame where the SDK answers its version
    fake->params["TimeInterval"] = "45";
    Send("GetParamError");
    Step();
    EXPECT_EQ(SdkTools::Param("TimeInterval"), "45");
}

TEST_F(PublisherBridgeTest, RewardedVideosNeedTheParameterAndAReportedLoad) {
    auto& sdk = Sdk();
    auto& ads = game::AdUtils::GetManager();
    int calls = 0;
    bool last = true;
    // "Video" is "0": neither offered nor available; a play shows the toast and never calls back
    EXPECT_FALSE(ads.isVideoAdAllowed());
    EXPECT_FALSE(ads.isVideoAdAvailable());
    ads.playVideoAd([&](bool ok) { ++calls, last = ok; });
    Step();
    ASSERT_EQ(fake->CallsOf("ShowToast").size(), 1u);
    EXPECT_EQ(fake->CallsOf("ShowToast")[0].args[0], "请稍后再试");
    EXPECT_TRUE(fake->CallsOf("ShowVideo").empty());
    EXPECT_EQ(calls, 0);

    fake->params = {{"Video", "1"}};
    Send("GetParamBack");
    // The parameter alone decides whether videos are offered; playing one also needs an
    // OnVideoInitSucc message with "1".
    EXPECT_TRUE(ads.isVideoAdAllowed());
    EXPECT_FALSE(ads.isVideoAdAvailable());
    Send("OnVideoInitSucc", "1");
    EXPECT_TRUE(sdk.GetIfVideoInitSucc());
    // a second play before the first ends replaces its callback: only the second hears the outcome
    int first = 0;
    ads.playVideoAd([&](bool) { ++first; });
    ads.playVideoAd([&](bool ok) { ++calls, last = ok; });
    // Both plays reach the publisher side although only one callback is kept, so a single finish
    // message answers just the second caller. Its argument is the outcome: "0" arrives as false
    // and "1" as true.
    EXPECT_EQ(fake->CallsOf("ShowVideo").size(), 2u);
    Send("OnVideoShowFinish", "0");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(last);
    // the next video needs a new load report
    EXPECT_FALSE(ads.isVideoAdAvailable());
    Send("OnVideoInitSucc", "1");
    ads.playVideoAd([&](bool ok) { ++calls, last = ok; });
    Send("OnVideoShowFinish", "1");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(last);
}

TEST_F(PublisherBridgeTest, InterstitialsAndBannersNeverReachThePublisherSide) {
    auto& sdk = Sdk();
    bool called = false;
    sdk.ShowInterstitialAd([&](bool) { called = true; });
    sdk.ShowBannerAd();
    // Even a click message from the publisher side must not run the callback passed to
    // ShowInterstitialAd.
    Send("OnInterstitialAdClick", "1");
    EXPECT_FALSE(called);
    for (auto& c : fake->calls) EXPECT_NE(c.method, "ShowInterstitialAd") << c.method;
    // The banner is only a flag on the game's side. Entering the tutorial clears it and blocks
    // interstitials; completing the tutorial lifts the block.
    EXPECT_TRUE(SdkTools::ifBannerShow);
    sdk.EnterTutorial();
    EXPECT_TRUE(sdk.StopShowInterstitialAd);
    EXPECT_FALSE(SdkTools::ifBannerShow);
    sdk.CompleteTutorial();
    EXPECT_FALSE(sdk.StopShowInterstitialAd);
}

// The channel SDK as installed, counting the interstitial requests that reach it.
class CountingSdk : public game::OrskSDK {
public:
    // Counts and then passes the request on, so the channel's own handling still runs and the test
    // can also see that nothing reaches the bridge.
    void CAll_ShowInterstitialAd(game::AndroidSDKGameEvent callback) override {
        ++interstitials;
        OrskSDK::CAll_ShowInterstitialAd(std::move(callback));
    }
    int interstitials = 0;
};

TEST_F(PublisherBridgeTest, AReturnAfterALongEnoughPauseRequestsAnInterstitialThatEndsWithoutEffect) {
    auto& sdk = Sdk();
    auto counting = std::make_shared<CountingSdk>();
    game::SDK::SetSubclass(counting);
    // Plays one absence: lose focus, let time pass on the manual clock, regain focus. The step
    // before Advance lets the loss be noted at the old time; without it the pause would not be
    // measured in full.
    auto away = [&](double seconds) {
        engine::Input::Get().Inject(engine::InputEvent{engine::InputEvent::Kind::FocusLost});
        Step();
        eng().manualClock()->Advance(seconds);
        engine::Input::Get().Inject(engine::InputEvent{engine::InputEvent::Kind::FocusGained});
        Step();
    };
    // the default "0": no request, but the publisher side hears of every return
    away(120);
    EXPECT_EQ(counting->interstitials, 0);
    EXPECT_EQ(fake->CallsOf("OnResume").size(), 1u);
    fake->params = {{"InterstitialPauseTime", "30"}};
    Send("GetParamBack");
    struct Row {
        double seconds;
        int requests;
    };
    // The limit of 30 seconds is inclusive: 29.9 requests nothing and 30 requests one. A long
    // pause of 600 seconds still makes a single request.
    for (const Row& r : {Row{10, 0}, Row{29.9, 0}, Row{30, 1}, Row{600, 1}}) {
        SCOPED_TRACE(r.seconds);
        counting->interstitials = 0;
        away(r.seconds);
        EXPECT_EQ(counting->interstitials, r.requests);
    }
    // a return without a pause before it, and one during the local tutorial, request nothing
    counting->interstitials = 0;
    engine::Input::Get().Inject(engine::InputEvent{engine::InputEvent::Kind::FocusGained});
    Step();
    // The absence of 600 seconds is far over the limit, so only the running tutorial can hold the
    // request back.
    sdk.EnterTutorial();
    away(600);
    sdk.CompleteTutorial();
    EXPECT_EQ(counting->interstitials, 0);
    // a value that is no number: logged, no request
    fake->params = {{"InterstitialPauseTime", "soon"}};
    Send("GetParamBack");
    engine::LogCapture log;
    away(600);
    EXPECT_EQ(counting->interstitials, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "InterstitialPauseTime"));
    for (auto& c : fake->calls) EXPECT_NE(c.method, "ShowInterstitialAd") << c.method;
}

TEST_F(PublisherBridgeTest, TheBackKeyAsksTheQuitDialogInTheSystemLanguage) {
    struct Row {
        const char* language;
        std::vector<std::string> args;
    } rows[] = {{"en_GB.UTF-8", {"EXIT", "Yes", "No"}}, {"zh_CN.UTF-8", {"退出游戏", "确定", "取消"}}};
    auto& sdk = Sdk();
    for (const auto& r : rows) {
        static_cast<engine::Preferences&>(eng().prefs()).SetOverride("SystemLanguage", r.language);
        // Clearing the record lets each language expect exactly one AppQuit call of its own.
        fake->calls.clear();
        engine::Input::Get().Inject(engine::InputEvent::KeyPress(engine::Key::Escape));
        Step();
        sdk.IfAppQuit();
        ASSERT_EQ(fake->CallsOf("AppQuit").size(), 1u) << r.language;
        EXPECT_EQ(fake->CallsOf("AppQuit")[0].args, r.args);
    }
    // Asking does not end the game. The quit is requested only once the publisher side answers
    // with OnAppQuit.
    EXPECT_FALSE(eng().quitRequested());
    Send("OnAppQuit");
    EXPECT_TRUE(eng().quitRequested());
}

TEST_F(PublisherBridgeTest, UnknownMessagesAreLoggedAndDropped) {
    Sdk();
    engine::LogCapture log;
    Send("NoSuchMessage", "x");
    // Redirects the next message to another receiver. OnAppQuit is chosen because it would request
    // a quit if it were handled after all, which the last expectation rules out.
    fake->receiver = "Elsewhere";
    Send("OnAppQuit");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "An unknown publisher message is dropped: NoSuchMessage"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "A publisher message for an unknown object is dropped"));
    EXPECT_FALSE(eng().quitRequested());
}

TEST_F(PublisherBridgeTest, KeysAreSettingsAndNeverLogged) {
    auto& prefs = static_cast<engine::Preferences&>(eng().prefs());
    // The keys are set before the manager is created, since its start hands them to Init.
    prefs.SetOverride("PublisherAppKey.official", "0123456789abcdef0123456789abcdef");
    prefs.SetOverride("AnalyticsAppKey", "fedcba9876543210fedcba98");
    prefs.SetOverride(SdkManager::kDebugSetting, "1");
    engine::LogCapture log;
    Sdk();
    auto inits = fake->CallsOf("Init");
    ASSERT_EQ(inits.size(), 3u);  // analytics, publisher SDK, advertisement class
    EXPECT_EQ(inits[0].args, (std::vector<std::string>{"fedcba9876543210fedcba98", "official"}));
    EXPECT_EQ(inits[1].args, (std::vector<std::string>{"SdkManager", "0123456789abcdef0123456789abcdef", "android"}));
    EXPECT_TRUE(inits[2].args.empty());
    EXPECT_TRUE(log.Contains("Publisher bridge: channel official"));
    // Searching for the opening part of each key also catches a line that prints it only partly.
    for (auto& l : log.lines()) {
        EXPECT_EQ(l.text.find("0123456789abcdef"), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("fedcba98"), std::string::npos) << l.text;
    }
}

TEST_F(PublisherBridgeTest, AnEmptyKeyStartsNothingAndSaysSo) {
    auto& prefs = static_cast<engine::Preferences&>(eng().prefs());
    prefs.SetOverride("PublisherAppKey.official", "");
    prefs.SetOverride("AnalyticsAppKey", "");
    engine::LogCapture log;
    Sdk();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The publisher app key of this channel is empty"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The analytics key is empty"));
    ASSERT_EQ(fake->CallsOf("Init").size(), 1u);  // only the advertisement class
    // With no publisher SDK started, the message that normally brings in new parameters changes
    // nothing, and "Video" keeps its default.
    fake->params = {{"Video", "1"}};
    Send("GetParamBack");
    EXPECT_EQ(SdkTools::Param("Video"), "0");
}

TEST_F(PublisherBridgeTest, TheLoginReportIsOffWithoutAnHttpsAddressAndCarriesNoDeviceIds) {
    Sdk();
    Send("PhoneInfo", "imei:864000*telephoneNumber:5550100");
    Send("OnLoginSucc", "abc");
    // the default address is plain http: nothing is sent
    EXPECT_EQ(SdkTools::Param("ServerAPI_login").rfind("http://", 0), 0u);
    const std::string form = SdkTools::LoginReportForm();
    EXPECT_EQ(form.find("openid=abc&logintype=official&androidid=null&imei=null&channel=official&"), 0u) << form;
    EXPECT_EQ(form.find("864000"), std::string::npos);
    EXPECT_EQ(form.find("device-1"), std::string::npos);
    // Device identifiers enter the form only when the bridge allows them. The form is built anew
    // on each call, so the IMEI reported earlier appears as soon as the switch is on.
    fake->identifiers = true;
    EXPECT_NE(SdkTools::LoginReportForm().find("imei=864000"), std::string::npos);
}

// The desktop side: the installation's id stays on every start, and the quit dialog is our own.
class DesktopBridgeTest : public testsupport::GameTest {};

TEST_F(DesktopBridgeTest, TheInstallationIdIsMadeOnceAndKept) {
    // Two separate bridges must agree, which shows that the id lives in the preferences and not in
    // the object.
    game::DesktopPublisherBridge a, b;
    const std::string id = a.deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(b.deviceUniqueIdentifier(), id);
    EXPECT_EQ(eng().prefs().GetString(game::DesktopPublisherBridge::kDeviceIdTag), id);
}

TEST_F(DesktopBridgeTest, TheQuitDialogQuitsOnlyOnConfirm) {
    NewScene();
    static_cast<engine::Preferences&>(eng().prefs()).SetOverride("SystemLanguage", "en");
    SdkManager::Instance();
    Step();
    // Opens the quit dialog and presses the button whose object name equals the label. The dialog
    // needs a step to appear and the press further steps to take effect. A failed ASSERT leaves
    // only this lambda, so the expectations after the call still run.
    auto press = [&](const std::string& label) {
        engine::Input::Get().Inject(engine::InputEvent::KeyPress(engine::Key::Escape));
        Step();
        SdkManager::Instance()->IfAppQuit();
        Step();
        ASSERT_TRUE(engine::ui::Dialogs::IsAlertShown());
        for (auto* b : eng().FindObjectsOfType<engine::ui::Button>(false))
            if (b->gameObject().name() == label) b->Press();
        Step();
        Step();
    };
    press("No");
    EXPECT_FALSE(eng().quitRequested());
    press("Yes");
    EXPECT_TRUE(eng().quitRequested());
}

TEST_F(DesktopBridgeTest, TheVideoStandInAnswersAndReportsTheNextLoad) {
    auto& prefs = static_cast<engine::Preferences&>(eng().prefs());
    // Both settings precede the manager, so the parameter and the first load report arrive in the
    // frames stepped below without an injected message.
    prefs.SetOverride("PublisherParam.Video", "1");
    prefs.SetOverride(game::DesktopPublisherBridge::kVideoOutcomeSetting, "1");
    NewScene();
    SdkManager::Instance();
    Step();
    Step();
    auto& ads = game::AdUtils::GetManager();
    ASSERT_TRUE(ads.isVideoAdAllowed());
    ASSERT_TRUE(ads.isVideoAdAvailable());
    int watched = 0;
    // Adding the outcome counts only successful videos, so 1 means one callback that reported
    // true.
    ads.playVideoAd([&](bool ok) { watched += ok; });
    Step();
    EXPECT_EQ(watched, 1);
    EXPECT_TRUE(ads.isVideoAdAvailable());
}

}  // namespace
