#pragma once
// The start scene ("start"), where the process begins: `Main` brings up the process-wide state in a fixed order,
// shows the credit panels and, once per full version, the about information, waits until the player account is
// known, makes the remaining process-wide managers and loads the lobby. While it waits after the panels a
// pulsing "Connecting to server..." is shown.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GlobalSettingsManager.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "privateservers/PrivateServerInfo.h"

namespace game {

// The master mixer over the engine's audio: "masterVolume" in decibels (-80 or less is silence).
class MasterAudioMixer : public IMasterAudioMixer {
public:
    void SetFloat(const std::string& parameter, float value) override;
};

class Main : public engine::Component {
public:
    static constexpr const char* kSceneName = "start";
    static constexpr const char* kLobbyScene = "lobby";
    static constexpr float kFadeSpeed = 2.0f;
    static constexpr double kPanelSeconds = 3.0;
    static constexpr float kAboutOkDelay = 5.0f;

    // Scene data.
    std::vector<engine::Ref<engine::GameObject>> creditPanels;
    bool creditPanelsMissing = false;
    std::string aboutPanelTemplate;
    engine::Ref<engine::GameObject> rootCanvas;
    engine::Ref<engine::ui::Text> waitingText;
    std::shared_ptr<IMasterAudioMixer> mainAudioMixer;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Holds the credit panels after a panel's display time while set (scene controls may bind it).
    void SetBlockSplash(bool block) { m_blockSplash = block; }

    bool splashDisplayed() const { return m_splashDisplayed; }
    bool aboutInfoDisplayed() const { return m_aboutInfoDisplayed; }
    engine::GameObject* aboutPanel() const { return m_aboutPanel.get(); }
    // The start-up profile fetch of the private-server registry: asks again until it succeeds, after a pause
    // that doubles with each failure in a row (ProfileRetrySeconds), so a service that is down is not asked
    // every frame.
    static void CheckSyncResultAndRetryIfFailed(EPrivateServerRequestResult result, std::optional<UserProfile> profile);
    // The pause before the next fetch after that many failures in a row (1 and more): 2 s, 4 s, 8 s, ... at most
    // a minute.
    static double ProfileRetrySeconds(int failures);
    static constexpr double kFirstProfileRetrySeconds = 2.0;
    static constexpr double kLongestProfileRetrySeconds = 60.0;

private:
    engine::Routine CreditPanels();
    engine::Routine OpenClipStore();
    engine::Routine AboutInformation();
    engine::Routine WaitingText();
    engine::Routine EnterLobbyWhenReady();

    bool m_splashDisplayed = false;
    bool m_aboutInfoDisplayed = false;
    bool m_blockSplash = false;
    bool m_pulse = false;
    engine::Ref<engine::GameObject> m_aboutPanel;
};

// The scene "start" from the template "Start".
void BuildStartScene(engine::Scene& scene);

}  // namespace game
