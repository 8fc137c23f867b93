#pragma once
// The user's stored settings over the engine's preference store. Every setter stores its key, saves the store at
// once and applies the setting (frame rate, language, orientation, mute). Besides these it carries, for the
// current run only, the extra food items earned for the next game and the game session's camera-size override.
#include <memory>
#include <string>
#include <vector>

namespace game {

// The master audio mixer the settings act on (registered by the start scene).
class IMasterAudioMixer {
public:
    virtual ~IMasterAudioMixer() = default;
    virtual void SetFloat(const std::string& parameter, float value) = 0;
};

class GlobalSettingsManager {
public:
    static constexpr const char* kNudeInGameTag = "NudityInGame";
    static constexpr const char* kNudeInLobbyTag = "NudityInLobby";
    static constexpr const char* kTargetFPSLevelTag = "TargetFPSLevel";
    static constexpr const char* kCameraSizeLevelTag = "CameraSizeLevel";
    static constexpr const char* kFirstLanguageTag = "FirstLanguage";
    static constexpr const char* kSecondLanguageTag = "SecondLanguage";
    static constexpr const char* kEnterTutorialModeTag = "EnterTutorialMode";
    static constexpr const char* kUseBWFForSpeechesTag = "UseBWFForSpeeches";
    static constexpr const char* kCreditDisplayedTag = "CreditDisplayedAtFullVersion";
    static constexpr const char* kMuteSoundTag = "MuteSound";
    static constexpr const char* kGestureVideoPlayedTag = "GestureVideoEverPlayed";
    static constexpr const char* kOrientationModeTag = "OrientationMode";
    static constexpr const char* kEverRetrievedPrivateServersTag = "EverRetrievedPrivateServers";

    // The one store, made on first use: reads every stored setting and writes it back through its setter.
    static GlobalSettingsManager& instance();
    // Drops the store (a new engine: the next use reads the preferences again).
    static void ResetInstance();

    static std::shared_ptr<IMasterAudioMixer> audioMixer() { return s_audioMixer; }
    static void SetAudioMixer(std::shared_ptr<IMasterAudioMixer> m) { s_audioMixer = std::move(m); }

    int targetFPSLevel() const { return m_targetFPSLevel; }
    void SetTargetFPSLevel(int level);
    // The effective level: the override while it is on, else the stored level.
    int cameraSizeLevel() const { return useCamSizeOverride ? cameraSizeOverride : m_cameraSizeLevel; }
    int storedCameraSizeLevel() const { return m_cameraSizeLevel; }
    void SetCameraSizeLevel(int level);
    const std::string& firstLanguage() const { return m_firstLanguage; }
    void SetFirstLanguage(const std::string& code);
    const std::string& secondLanguage() const { return m_secondLanguage; }
    void SetSecondLanguage(const std::string& code);
    bool tutorialMode() const { return m_enterTutorialMode != 0; }
    void SetTutorialMode(bool on);
    bool useBWFForSpeeches() const { return m_useBWFForSpeeches; }
    void SetUseBWFForSpeeches(bool on);
    bool muteSound() const { return m_muteSound; }
    void SetMuteSound(bool on);
    bool gestureVideoPlayed() const { return m_gestureVideoPlayed; }
    void SetGestureVideoPlayed(bool on);
    int orientationMode() const { return m_orientationMode; }
    void SetOrientationMode(int mode);
    bool everRetrievedPrivateServers() const { return m_everRetrievedPrivateServers; }
    void SetEverRetrievedPrivateServers(bool on);
    // Stored as set, always answered false.
    bool nudityInGame() const { return false; }
    void SetNudityInGame(bool on);
    bool nudityInLobby() const { return false; }
    void SetNudityInLobby(bool on);
    // Whether the about information was seen at the current full version.
    bool aboutInfoDisplayed() const;
    void SetAboutInfoDisplayed(bool shown);

    bool isiPhoneX() const { return false; }
    bool useOldTutorial() const { return false; }

    float cameraSizeWdScaler() const;
    float halfWdSizeAlongLongestAxis() const;

    // For the current run only.
    int cameraSizeOverride = 0;
    bool useCamSizeOverride = false;
    std::vector<int> extraPlayBenefitItems;

private:
    GlobalSettingsManager();
    void StoreInt(const char* key, int value);
    void StoreString(const char* key, const std::string& value);
    void StoreBool(bool& field, const char* key, bool value);

    static inline std::shared_ptr<IMasterAudioMixer> s_audioMixer;
    bool m_nudeInGame = true, m_nudeInLobby = true;
    int m_targetFPSLevel = 1, m_cameraSizeLevel = 0;
    std::string m_firstLanguage, m_secondLanguage;
    int m_enterTutorialMode = 1;
    bool m_useBWFForSpeeches = true, m_muteSound = false, m_gestureVideoPlayed = false;
    int m_orientationMode = 2;
    bool m_everRetrievedPrivateServers = false;
};

}  // namespace game
