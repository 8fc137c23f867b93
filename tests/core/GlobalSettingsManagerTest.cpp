/*
 * Checks that the player's settings pass correctly between the stored preferences, the settings
 * object and the engine state they drive, such as frame rate, language and orientation. The first
 * instance() call reads the preferences, applies them and writes missing defaults back, so a case
 * that needs stored values puts them in place before that call. Cases that look at the disk swap
 * the fixture's engine for one with a data folder: the old engine is dropped, the process-wide
 * state reset, and only then the new engine built.
 */
#include "core/GlobalSettingsManager.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/Localization.h"
#include "engine/Screen.h"
#include "core/VersionManager.h"
#include "support/GameFixture.h"

using game::GlobalSettingsManager;

namespace {

// Keeps each call in order, so a case can check how many there were as well as their values.
struct RecordingMixer : game::IMasterAudioMixer {
    std::vector<std::pair<std::string, float>> calls;
    void SetFloat(const std::string& p, float v) override { calls.emplace_back(p, v); }
};

class GlobalSettingsManagerTest : public testsupport::GameTest {};

TEST_F(GlobalSettingsManagerTest, FirstUseWritesEveryDefaultBack) {
    auto& prefs = eng().prefs();
    // Creating the instance is what writes the defaults, so it has to come before the checks on
    // the keys.
    auto& s = GlobalSettingsManager::instance();
    struct Row {
        const char* key;
        int def;
    };
    for (Row r : {Row{"TargetFPSLevel", 1}, Row{"CameraSizeLevel", 0}, Row{"EnterTutorialMode", 1},
                  Row{"UseBWFForSpeeches", 1}, Row{"MuteSound", 0}, Row{"GestureVideoEverPlayed", 0},
                  Row{"OrientationMode", 2}, Row{"EverRetrievedPrivateServers", 0}}) {
        EXPECT_TRUE(prefs.HasKey(r.key)) << r.key;
        // The fallback -99 is none of the defaults in the table, so a key that was not stored
        // cannot pass by accident.
        EXPECT_EQ(prefs.GetInt(r.key, -99), r.def) << r.key;
    }
    EXPECT_TRUE(prefs.HasKey("FirstLanguage"));
    EXPECT_EQ(prefs.GetString("FirstLanguage", "x"), "");
    EXPECT_TRUE(prefs.HasKey("SecondLanguage"));
    // the nudity answers are read, never written back, and always false
    EXPECT_FALSE(prefs.HasKey("NudityInGame"));
    EXPECT_FALSE(s.nudityInGame());
    EXPECT_FALSE(s.nudityInLobby());
    EXPECT_TRUE(s.tutorialMode());
    EXPECT_TRUE(s.useBWFForSpeeches());
    // The default frame rate level 1 stands for 60 frames per second; level 0 gives 30.
    EXPECT_EQ(eng().time().targetFrameRate(), 60);
    EXPECT_TRUE(s.extraPlayBenefitItems.empty());
    EXPECT_FALSE(s.useCamSizeOverride);
}

TEST_F(GlobalSettingsManagerTest, StoredValuesAreReadAndApplied) {
    auto& prefs = eng().prefs();
    prefs.SetInt("TargetFPSLevel", 0);
    prefs.SetString("FirstLanguage", "zh");
    prefs.SetInt("OrientationMode", 0);
    prefs.SetInt("NudityInGame", 1);
    auto& s = GlobalSettingsManager::instance();
    EXPECT_EQ(s.targetFPSLevel(), 0);
    EXPECT_EQ(eng().time().targetFrameRate(), 30);
    EXPECT_EQ(engine::Localization::Current().currentLanguageCode(), "zh");
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_FALSE(s.nudityInGame());
    // a level other than 0 and 1 is stored and leaves the frame rate alone
    s.SetTargetFPSLevel(2);
    EXPECT_EQ(prefs.GetInt("TargetFPSLevel"), 2);
    EXPECT_EQ(eng().time().targetFrameRate(), 30);
    // Mode 7 is unknown and leaves the orientation as it was.
    s.SetOrientationMode(7);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    // The screen orientation is static and not tied to this settings object, so the default mode
    // is set again before the case ends.
    s.SetOrientationMode(2);
}

TEST_F(GlobalSettingsManagerTest, EverySetIsSavedAtOnce) {
    testsupport::TempDir dir;
    {
        engine::Preferences filePrefs(dir.File("prefs.json"));
        (void)filePrefs;
    }
    // A file-backed engine: a setter's value is on disk without any further save.
    m_engine.reset();
    game::ResetProcessWideState();
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    m_engine = std::make_unique<engine::Engine>(cfg);
    GlobalSettingsManager::instance().SetCameraSizeLevel(-1);
    GlobalSettingsManager::instance().SetFirstLanguage("zh");
    // With the engine and the process-wide state gone, the values read below can only come from
    // the file in the data folder.
    m_engine.reset();
    game::ResetProcessWideState();
    m_engine = std::make_unique<engine::Engine>(cfg);
    EXPECT_EQ(GlobalSettingsManager::instance().storedCameraSizeLevel(), -1);
    EXPECT_EQ(GlobalSettingsManager::instance().firstLanguage(), "zh");
}

TEST_F(GlobalSettingsManagerTest, CameraSizesFollowTheEffectiveLevel) {
    auto& s = GlobalSettingsManager::instance();
    struct Row {
        int level;
        float scaler, half;
    };
    // The stored level is kept as given, but its effect is limited to -1 through 1: -5 sizes like
    // -1, and 3 like 1. The half size is 5.3 times the scaler, so 5.3 * 0.8 = 4.24 and 5.3 * 1.33
    // = 7.049.
    for (Row r : {Row{-5, 0.8f, 4.24f}, Row{-1, 0.8f, 4.24f}, Row{0, 1.f, 5.3f}, Row{1, 1.33f, 7.049f},
                  Row{3, 1.33f, 7.049f}}) {
        s.SetCameraSizeLevel(r.level);
        EXPECT_EQ(s.storedCameraSizeLevel(), r.level);
        EXPECT_FLOAT_EQ(s.cameraSizeWdScaler(), r.scaler) << r.level;
        EXPECT_FLOAT_EQ(s.halfWdSizeAlongLongestAxis(), r.half) << r.level;
    }
    // While the flag is set the override replaces the level without touching the stored one, so
    // the last level of the loop, 3, is back once the flag is cleared.
    s.useCamSizeOverride = true;
    s.cameraSizeOverride = 0;
    EXPECT_EQ(s.cameraSizeLevel(), 0);
    EXPECT_FLOAT_EQ(s.cameraSizeWdScaler(), 1.f);
    s.useCamSizeOverride = false;
    EXPECT_EQ(s.cameraSizeLevel(), 3);
}

TEST_F(GlobalSettingsManagerTest, MuteReachesOnlyARegisteredMixer) {
    auto& s = GlobalSettingsManager::instance();
    s.SetMuteSound(true);
    auto mixer = std::make_shared<RecordingMixer>();
    GlobalSettingsManager::SetAudioMixer(mixer);
    // Registering a mixer does not replay the mute set before it; only later calls reach it.
    EXPECT_TRUE(mixer->calls.empty());
    s.SetMuteSound(true);
    s.SetMuteSound(false);
    // The indexing below needs both entries, so a wrong count stops the case here.
    ASSERT_EQ(mixer->calls.size(), 2u);
    EXPECT_EQ(mixer->calls[0], std::make_pair(std::string("masterVolume"), -80.f));
    EXPECT_EQ(mixer->calls[1], std::make_pair(std::string("masterVolume"), 0.f));
}

TEST_F(GlobalSettingsManagerTest, AboutInfoIsSeenPerFullVersion) {
    auto& s = GlobalSettingsManager::instance();
    EXPECT_FALSE(s.aboutInfoDisplayed());
    s.SetAboutInfoDisplayed(true);
    // What is stored is the full version text and not a yes or no, so the info counts as unseen
    // again under any other version.
    EXPECT_EQ(eng().prefs().GetString("CreditDisplayedAtFullVersion"), game::VersionManager::instance().fullVersion());
    EXPECT_TRUE(s.aboutInfoDisplayed());
    eng().prefs().SetString("CreditDisplayedAtFullVersion", "3.1.0.0-older");
    // The changed preference shows at once, so the answer is worked out at each call and not kept
    // in the settings object.
    EXPECT_FALSE(s.aboutInfoDisplayed());
    s.SetAboutInfoDisplayed(false);
    EXPECT_EQ(eng().prefs().GetString("CreditDisplayedAtFullVersion"), "never");
}

}  // namespace

namespace {

TEST_F(GlobalSettingsManagerTest, ARunOverrideIsAppliedButNeverStored) {
    testsupport::TempDir dir;
    m_engine.reset();
    game::ResetProcessWideState();
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    m_engine = std::make_unique<engine::Engine>(cfg);
    eng().prefs().SetString("FirstLanguage", "en");
    // Puts "en" into the file before the override exists, so there is a stored value that must
    // survive.
    eng().prefs().Save();
    static_cast<engine::Preferences&>(eng().prefs()).SetOverride("FirstLanguage", "zh");
    auto& s = GlobalSettingsManager::instance();
    EXPECT_EQ(s.firstLanguage(), "zh");
    EXPECT_EQ(engine::Localization::Current().currentLanguageCode(), "zh");
    // Setting the language while its key is overridden must not carry the override's value into
    // the file.
    s.SetFirstLanguage("zh");
    // A second object opened on the same file shows what is on disk, without the override held by
    // the engine's own preferences.
    engine::Preferences onDisk(dir.File("prefs.json"));
    EXPECT_EQ(onDisk.GetString("FirstLanguage"), "en");
    EXPECT_EQ(onDisk.GetInt("TargetFPSLevel", -1), 1);  // keys without an override are stored as usual
}

}  // namespace
