/*
 * Keeps the user's settings in memory and mirrors them to the engine's preferences. The first
 * instance() call loads the stored values, mostly by passing them through the public setters, so
 * loading also applies them. A setter updates its field, then stores through StoreInt or
 * StoreString, and some go on to drive the engine. The constructor uses the current engine and
 * localization, so both must be available before the first instance() call.
 */
#include "core/GlobalSettingsManager.h"

#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Screen.h"
#include "core/VersionManager.h"

namespace game {

namespace {
std::unique_ptr<GlobalSettingsManager>& Slot() {
    static std::unique_ptr<GlobalSettingsManager> s;
    return s;
}
engine::IPreferences& Prefs() { return engine::Engine::Current().prefs(); }
}  // namespace

GlobalSettingsManager& GlobalSettingsManager::instance() {
    auto& s = Slot();
    if (!s) s.reset(new GlobalSettingsManager());
    return *s;
}

void GlobalSettingsManager::ResetInstance() { Slot().reset(); }

// The nudity flags are only read into their fields. The other settings go through their setters,
// which brings frame rate, language, mute and orientation into effect at start and also writes the
// default for a key that was not stored yet.
GlobalSettingsManager::GlobalSettingsManager() {
    auto& p = Prefs();
    m_nudeInGame = p.GetInt(kNudeInGameTag, 1) != 0;
    m_nudeInLobby = p.GetInt(kNudeInLobbyTag, 1) != 0;
    SetTargetFPSLevel(p.GetInt(kTargetFPSLevelTag, 1));
    SetCameraSizeLevel(p.GetInt(kCameraSizeLevelTag, 0));
    SetFirstLanguage(p.GetString(kFirstLanguageTag, ""));
    SetSecondLanguage(p.GetString(kSecondLanguageTag, ""));
    SetTutorialMode(p.GetInt(kEnterTutorialModeTag, 1) != 0);
    SetUseBWFForSpeeches(p.GetInt(kUseBWFForSpeechesTag, 1) != 0);
    SetMuteSound(p.GetInt(kMuteSoundTag, 0) != 0);
    SetGestureVideoPlayed(p.GetInt(kGestureVideoPlayedTag, 0) != 0);
    SetOrientationMode(p.GetInt(kOrientationModeTag, 2));
    SetEverRetrievedPrivateServers(p.GetInt(kEverRetrievedPrivateServersTag, 0) != 0);
    extraPlayBenefitItems.clear();
    useCamSizeOverride = false;
    cameraSizeOverride = 0;
}

// A setting overridden for this run (--set) is applied but not stored, so the override never outlives the run.
static bool OverriddenForThisRun(const char* key) {
    return engine::Engine::Current().prefs().overrides().count(key) != 0;
}

// Saves after each write, so a changed setting does not wait for a later flush. For an overridden
// key it returns before touching the store, leaving the earlier stored value in place.
void GlobalSettingsManager::StoreInt(const char* key, int value) {
    if (OverriddenForThisRun(key)) return;
    Prefs().SetInt(key, value);
    Prefs().Save();
}

// The field changes before the store is tried, so an overridden setting still takes the new value
// in memory.
void GlobalSettingsManager::StoreBool(bool& field, const char* key, bool value) {
    field = value;
    StoreInt(key, value ? 1 : 0);
}

void GlobalSettingsManager::StoreString(const char* key, const std::string& value) {
    if (OverriddenForThisRun(key)) return;
    Prefs().SetString(key, value);
    Prefs().Save();
}

void GlobalSettingsManager::SetTargetFPSLevel(int level) {
    m_targetFPSLevel = level;
    StoreInt(kTargetFPSLevelTag, level);
    auto& time = engine::Engine::Current().time();
    // Level 1 asks for 60 frames and level 0 for 30. Another level is kept and stored but leaves
    // the frame rate as it was.
    if (level == 1)
        time.SetTargetFrameRate(60);
    else if (level == 0)
        time.SetTargetFrameRate(30);
}

void GlobalSettingsManager::SetCameraSizeLevel(int level) {
    m_cameraSizeLevel = level;
    StoreInt(kCameraSizeLevelTag, level);
}

void GlobalSettingsManager::SetFirstLanguage(const std::string& code) {
    m_firstLanguage = code;
    StoreString(kFirstLanguageTag, code);
    // Only the first language switches the localization; the second is just remembered.
    engine::Localization::Current().SetCurrentLanguage(code);
}

void GlobalSettingsManager::SetSecondLanguage(const std::string& code) {
    m_secondLanguage = code;
    StoreString(kSecondLanguageTag, code);
}

void GlobalSettingsManager::SetTutorialMode(bool on) {
    m_enterTutorialMode = on ? 1 : 0;
    StoreInt(kEnterTutorialModeTag, m_enterTutorialMode);
}

void GlobalSettingsManager::SetUseBWFForSpeeches(bool on) { StoreBool(m_useBWFForSpeeches, kUseBWFForSpeechesTag, on); }

void GlobalSettingsManager::SetMuteSound(bool on) {
    m_muteSound = on;
    StoreInt(kMuteSoundTag, on ? 1 : 0);
    // The mixer is optional: with none registered, the flag is still kept and stored, and no
    // volume is set.
    if (s_audioMixer) s_audioMixer->SetFloat("masterVolume", on ? -80.f : 0.f);
}

void GlobalSettingsManager::SetGestureVideoPlayed(bool on) { StoreBool(m_gestureVideoPlayed, kGestureVideoPlayedTag, on); }

void GlobalSettingsManager::SetOrientationMode(int mode) {
    m_orientationMode = mode;
    StoreInt(kOrientationModeTag, mode);
    // The range check guards the cast to the engine's enum. A mode outside 0 to 2 is stored but
    // does not reach the screen.
    if (mode >= 0 && mode <= 2) engine::Screen::SetOrientation(static_cast<engine::ScreenOrientation>(mode));
}

void GlobalSettingsManager::SetEverRetrievedPrivateServers(bool on) { StoreBool(m_everRetrievedPrivateServers, kEverRetrievedPrivateServersTag, on); }

void GlobalSettingsManager::SetNudityInGame(bool on) { StoreBool(m_nudeInGame, kNudeInGameTag, on); }

void GlobalSettingsManager::SetNudityInLobby(bool on) { StoreBool(m_nudeInLobby, kNudeInLobbyTag, on); }

bool GlobalSettingsManager::aboutInfoDisplayed() const {
    // Compares the stored text with the running version, so an update makes this false again
    // without any reset. A missing key reads as "never".
    return Prefs().GetString(kCreditDisplayedTag, "never") == VersionManager::instance().fullVersion();
}

void GlobalSettingsManager::SetAboutInfoDisplayed(bool shown) {
    StoreString(kCreditDisplayedTag, shown ? VersionManager::instance().fullVersion() : std::string("never"));
}

// Works from the effective level, so a session's override counts here too. Negative levels give
// 0.8, zero gives 1.0 and positive ones 1.33.
float GlobalSettingsManager::cameraSizeWdScaler() const {
    int l = cameraSizeLevel();
    return l < 0 ? 0.8f : (l == 0 ? 1.0f : 1.33f);
}

// These are the scaler's factors applied to a base of 5.3: 5.3 * 0.8 = 4.24 and 5.3 * 1.33 =
// 7.049. Change both methods together to keep them in step.
float GlobalSettingsManager::halfWdSizeAlongLongestAxis() const {
    int l = cameraSizeLevel();
    return l < 0 ? 4.24f : (l == 0 ? 5.3f : 7.049f);
}

}  // namespace game
