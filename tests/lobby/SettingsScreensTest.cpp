/*
 * Works the lobby's settings dialog and the in-game settings list by clicks and keys, and checks
 * the shown toggles, the stored preferences and the effect on the engine. Both screens write to
 * the GlobalSettingsManager singleton, which passes the values on to the preferences, the frame
 * rate, the orientation and the audio mixer. They differ in timing: the dialog holds choices as
 * pending until OK and drops them on Cancel, while the list stores a change at the click. In the
 * dialog tests Open() has to come before Part() and ToggleAt(), which search below the dialog it
 * finds.
 */
#include <gtest/gtest.h>

#include "session/StartScene.h"
#include "core/settings/InGameSettingsUIController.h"
#include "core/settings/SettingsRows.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/ui/Templates.h"
#include "core/ui/UiTemplate.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/SettingsUIController.h"
#include "lobby/LobbyFixture.h"
#include "core/IFeatureCombo.h"

using game::GlobalSettingsManager;

namespace {

// Stands in for the player's features and grants none. The dialog's version line depends on
// legalTime(), which a test switches through the field.
class Perks : public game::IFeatureCombo {
public:
    bool legal = true;
    std::vector<int> features() const override { return {}; }
    bool IsAccessible(int) const override { return false; }
    bool legalTime() const override { return legal; }
};

class SettingsScreensTest : public testsupport::LobbyTest {
protected:
    GlobalSettingsManager& store() { return GlobalSettingsManager::instance(); }
    // Goes through the lobby's own button, so the way in is tested too. The lobby is made on the
    // first call and the dialog is fetched after the click; on later calls the click shows the
    // dialog again with the values stored by then.
    game::SettingsUIController* Open() {
        if (!lobby) MakeLobby();
        Click(Find("Bottom/Settings"));
        dialog = lobby->settingsDialog();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    engine::GameObject* Part(const std::string& path) const { return dialog->gameObject().FindChild(path); }
    // Null if the part is missing or carries no toggle.
    engine::ui::Toggle* ToggleAt(const std::string& path) const {
        auto* o = Part(path);
        return o ? o->GetComponent<engine::ui::Toggle>() : nullptr;
    }
    // The names of the list's shown entries, in order.
    std::vector<std::string> ShownList() const {
        std::vector<std::string> out;
        // Hidden entries are skipped, so a row that is present but switched off does not count as
        // listed.
        for (auto& c : Part("List")->children())
            if (c->activeSelf()) out.push_back(c->name());
        return out;
    }
    game::SettingsUIController* dialog = nullptr;
};

TEST_F(SettingsScreensTest, TheDialogListsItsRowsInOrderAndShowsTheStoredValues) {
    Language("en");
    // Set before the dialog opens, because it reads the store when shown. Level 0 stands for Low,
    // camera size 1 for Far and orientation 0 for Portrait.
    store().SetTargetFPSLevel(0);
    store().SetCameraSizeLevel(1);
    store().SetOrientationMode(0);
    store().SetMuteSound(true);
    store().SetTutorialMode(true);
    Open();
    EXPECT_EQ(ShownList(), (std::vector<std::string>{"FPSRow", "CameraSizeRow", "OrientationRow", "MuteRow",
                                                     "SupportButton", "EnterTutorial", "PolicyLinks", "EmailLabel"}));
    EXPECT_TRUE(ToggleAt("List/FPSRow/Choices/Low")->isOn());
    EXPECT_TRUE(ToggleAt("List/CameraSizeRow/Choices/Far")->isOn());
    EXPECT_FALSE(ToggleAt("List/CameraSizeRow/Choices/Near")->isOn());
    EXPECT_TRUE(ToggleAt("List/OrientationRow/Choices/Portrait")->isOn());
    EXPECT_TRUE(ToggleAt("List/MuteRow/Choices/Mute")->isOn());
    EXPECT_TRUE(ToggleAt("List/EnterTutorial")->isOn());
    EXPECT_FALSE(Active(Part("List/NetworkTest")));
    EXPECT_FALSE(Active(Part("PlayGestureVideo")));
    EXPECT_FALSE(Active(Part("DataVersion")));
    EXPECT_TRUE(Drew("Binary Version: 3.1.0"));
    EXPECT_TRUE(Drew("[about] About"));
    EXPECT_TRUE(Drew("Support: support@hearthgrid.invalid"));
    Shot("settings_en");
}

TEST_F(SettingsScreensTest, ChineseTextsAreDrawn) {
    Language("zh");
    Open();
    for (const char* t : {"设置", "帧率", "视野大小", "静音", "取消", "报告问题", "程序版本:3.1.0"}) EXPECT_TRUE(Drew(t)) << t;
    Shot("settings_zh");
}

TEST_F(SettingsScreensTest, CancelDropsTheChoicesAndOkStoresAndAppliesThemAtOnce) {
    store().SetTargetFPSLevel(1);
    Open();
    Click(Part("List/FPSRow/Choices/Low"));
    // The click has changed the pending value only; the store still says 1, as the checks after
    // Cancel show.
    EXPECT_EQ(dialog->pendingTargetFPSLevel(), 0);
    Click(Part("Cancel"));
    EXPECT_FALSE(Active(&dialog->gameObject()));
    EXPECT_EQ(store().targetFPSLevel(), 1);
    EXPECT_EQ(eng().prefs().GetInt(GlobalSettingsManager::kTargetFPSLevelTag, -1), 1);
    // Level 1 runs at 60 frames a second and level 0 at 30, so the unchanged 60 shows that nothing
    // was applied.
    EXPECT_EQ(eng().time().targetFrameRate(), 60);
    // Reopened: the stored value again, not the dropped choice.
    Open();
    EXPECT_FALSE(ToggleAt("List/FPSRow/Choices/Low")->isOn());
    Click(Part("List/FPSRow/Choices/Low"));
    Click(Part("List/CameraSizeRow/Choices/Near"));
    Click(Part("List/OrientationRow/Choices/Landscape"));
    Click(Part("List/EnterTutorial"));
    Click(Part("OK"));
    EXPECT_FALSE(Active(&dialog->gameObject()));
    EXPECT_EQ(eng().prefs().GetInt(GlobalSettingsManager::kTargetFPSLevelTag, -1), 0);
    EXPECT_EQ(eng().time().targetFrameRate(), 30);
    // The camera levels lie around zero: Near is -1 and Far is 1.
    EXPECT_EQ(store().cameraSizeLevel(), -1);
    EXPECT_EQ(store().orientationMode(), 1);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(store().tutorialMode(), false);
}

TEST_F(SettingsScreensTest, EnterIsOkAndEscapeIsCancel) {
    struct Row {
        engine::Key key;
        bool stored;
    } rows[] = {{engine::Key::Escape, false}, {engine::Key::Return, true}};
    for (const auto& r : rows) {
        // Both rounds start unmuted, so the stored value afterwards tells whether the key kept the
        // choice or dropped it.
        store().SetMuteSound(false);
        Open();
        Click(Part("List/MuteRow/Choices/Mute"));
        Key(r.key);
        EXPECT_FALSE(Active(&dialog->gameObject()));
        EXPECT_EQ(store().muteSound(), r.stored);
    }
}

TEST_F(SettingsScreensTest, MutingSilencesTheMasterMixerAtOnce) {
    // The mixer is held statically, so it is taken out again at the end and does not reach into
    // the next test.
    GlobalSettingsManager::SetAudioMixer(std::make_shared<game::MasterAudioMixer>());
    store().SetMuteSound(false);
    EXPECT_FLOAT_EQ(engine::AudioSystem::Get().masterVolume, 1.f);
    Open();
    Click(Part("List/MuteRow/Choices/Mute"));
    EXPECT_FLOAT_EQ(engine::AudioSystem::Get().masterVolume, 1.f);  // not before OK
    Click(Part("OK"));
    EXPECT_FLOAT_EQ(engine::AudioSystem::Get().masterVolume, 0.f);
    GlobalSettingsManager::SetAudioMixer(nullptr);
}

TEST_F(SettingsScreensTest, TheBinaryVersionIsRedWhileTheClockIsHeldIllegal) {
    MakeLobby();
    // A dialog of its own and not the one from Open(), so that the test can hand its own features
    // to Show().
    auto* o = engine::ui::InstantiateUnder("Settings", &lobby->gameObject());
    auto* d = o->GetComponent<game::SettingsUIController>();
    Perks perks;
    for (bool legal : {true, false}) {
        perks.legal = legal;
        // Showing the same dialog again has to work the text out anew, without the red of an
        // earlier showing staying behind.
        d->Show(&perks, nullptr, nullptr);
        const std::string plain = "Binary Version: 3.1.0";
        EXPECT_EQ(d->binaryVersionText->text, legal ? plain : "<color=red>" + plain + "</color>");
    }
}

TEST_F(SettingsScreensTest, OrientationModesOutsideTheTwoFixedOnesSelectAutomatic) {
    struct Row {
        int mode;
        const char* selected;
    } rows[] = {{0, "Portrait"}, {1, "Landscape"}, {2, "Auto"}, {5, "Auto"}, {-1, "Auto"}};
    Open();
    auto* row = dialog->gameObject().FindDescendant("OrientationRow")->GetComponent<game::OrientationUIController>();
    for (const auto& r : rows) {
        // -99 is no mode, so it stays put if showing a value reports nothing.
        int reported = -99;
        row->Show(r.mode, [&](int m) { reported = m; });
        for (const char* name : {"Portrait", "Landscape", "Auto"})
            EXPECT_EQ(ToggleAt(std::string("List/OrientationRow/Choices/") + name)->isOn(), std::string(name) == r.selected)
                << r.mode << " " << name;
        EXPECT_EQ(reported, -99) << "the shown state is not reported";
    }
    // A click reports the newly selected choice only; the one switched off says nothing.
    std::vector<int> reports;
    // Shown again with a new callback, since the last one refers to a variable of the loop that no
    // longer exists.
    row->Show(0, [&](int m) { reports.push_back(m); });
    Click(Part("List/OrientationRow/Choices/Auto"));
    Click(Part("List/OrientationRow/Choices/Auto"));  // already on: stays on, nothing new
    Click(Part("List/OrientationRow/Choices/Landscape"));
    // Three clicks, two reports: Auto gives 2, the second click on it nothing, and Landscape gives
    // 1. A report from the toggle being switched off would add entries.
    EXPECT_EQ(reports, (std::vector<int>{2, 1}));
}

TEST_F(SettingsScreensTest, AboutOpensOverTheDialogWithItsOkAtOnce) {
    Language("en");
    Open();
    Click(Part("ShowAbout"));
    auto* about = dialog->aboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(Active(&about->gameObject()));
    EXPECT_TRUE(Active(&about->okButton->gameObject()));
    EXPECT_TRUE(Drew("I understand"));
    Shot("about_en");
    // Escape closes the about dialog first, then the settings dialog.
    Key(engine::Key::Escape);
    EXPECT_FALSE(Active(&about->gameObject()));
    EXPECT_TRUE(Active(&dialog->gameObject()));
    Key(engine::Key::Escape);
    EXPECT_FALSE(Active(&dialog->gameObject()));
}

TEST_F(SettingsScreensTest, PolicyLinksOpenThePagesOfTheConfigurationServer) {
    Open();
    Click(Part("List/PolicyLinks/ServicePolicy"));
    Click(Part("List/PolicyLinks/PrivacyPolicy"));
    // The log may hold pages from before, so only the last two are looked at, in the order of the
    // clicks.
    const auto& opened = engine::ui::Dialogs::opened();
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[opened.size() - 2], "http://127.0.0.1:9/info/services.html");
    EXPECT_EQ(opened.back(), "http://127.0.0.1:9/info/privacy.html");
}

// ---- the in-game list

class InGameSettingsTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The template has to be registered before it can be instantiated below.
        game::RegisterUiTemplate("UI/InGameSettings");
        auto* o = engine::ui::InstantiateUnder("InGameSettings", root);
        ASSERT_NE(o, nullptr);
        ui = o->GetComponent<game::InGameSettingsUIController>();
        quit = ui->quitButton.get();
        // Starts hidden; the tests bring it up with Show(), which also binds the actions.
        o->SetActive(false);
    }
    game::InGameSettingsUIController* ui = nullptr;
    engine::ui::Button* quit = nullptr;
};

TEST_F(InGameSettingsTest, EveryChangeIsStoredAndAppliedAtOnce) {
    // Starts from the other level, so the 0 and the 30 frames below can only come from the click.
    GlobalSettingsManager::instance().SetTargetFPSLevel(1);
    ui->Show(false, nullptr, nullptr, nullptr);
    Step();
    Click(&ui->fpsRow()->lowToggle->gameObject());
    EXPECT_EQ(eng().prefs().GetInt(GlobalSettingsManager::kTargetFPSLevelTag, -1), 0);
    EXPECT_EQ(eng().time().targetFrameRate(), 30);
    Click(&ui->cameraSizeRow()->farToggle->gameObject());
    EXPECT_EQ(GlobalSettingsManager::instance().cameraSizeLevel(), 1);
    Click(&ui->orientationRow()->portraitToggle->gameObject());
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    // No OK follows: the store is read straight after the click and already holds the new value.
    Click(&ui->muteRow()->toggle->gameObject());
    EXPECT_TRUE(GlobalSettingsManager::instance().muteSound());
    Shot("ingame_settings_en");
    Click(&ui->closeButton->gameObject());
    EXPECT_FALSE(Active(&ui->gameObject()));
    ui->Show(false, nullptr, nullptr, nullptr);
    Key(engine::Key::Escape);
    EXPECT_FALSE(Active(&ui->gameObject()));
}

TEST_F(InGameSettingsTest, TheQuitButtonIsOfferedOnlyWhenAskedAndBindsOneAction) {
    int quits = 0;
    ui->Show(true, nullptr, nullptr, [&] { ++quits; });
    EXPECT_TRUE(Active(&quit->gameObject()));
    // Binds an action that would be noticed. If Show() added handlers instead of replacing them,
    // the one click below would count 1 + 100 + 1 = 102.
    ui->Show(false, nullptr, nullptr, [&] { quits += 100; });
    EXPECT_FALSE(Active(&quit->gameObject()));
    ui->Show(true, nullptr, nullptr, [&] { ++quits; });
    Step();
    Click(&quit->gameObject());
    EXPECT_EQ(quits, 1);
    // Rows are made once.
    EXPECT_EQ(ui->listRoot->childCount(), 4u);
}

}  // namespace
