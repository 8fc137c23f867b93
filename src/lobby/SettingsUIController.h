#pragma once
// The lobby's settings dialog: frame rate, view size, orientation, muting and the tutorial switch, collected
// while it is open and stored all at once by OK (Cancel drops them); it also shows the client's version, the
// about dialog, the support button and the policy links. Enter is OK, Escape is Cancel.
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace game {

class IFeatureCombo;
class FPSUIController;
class CameraSizeUIController;
class OrientationUIController;
class ToggleSettingUIController;
class AboutInformationUIController;
class SupportButtonController;

class SettingsUIController : public engine::Component {
public:
    // Templates.
    std::string networkTestTemplate, fpsTemplate, cameraSizeTemplate, orientationTemplate, muteSoundTemplate,
        aboutTemplate, supportButtonTemplate;
    engine::Ref<engine::ui::Toggle> nudityInGameToggle, nudityInLobbyToggle;
    engine::Ref<engine::ui::Button> OKButton, CancelButton, networkTestButton;
    engine::Ref<engine::GameObject> listRoot;
    engine::Ref<engine::ui::Text> binaryVersionText, dataVersionText;
    engine::Ref<engine::ui::Toggle> enterTutorialToggle;
    engine::Ref<engine::ui::Button> playGestureVideoButton, showAboutInformationButton;
    engine::Ref<engine::GameObject> privacyLink, emailLabel;
    // The two policy buttons of privacyLink.
    engine::Ref<engine::ui::Button> servicePolicyButton, privacyPolicyButton;

    void Awake() override;
    void Update() override;
    void Show(const IFeatureCombo* featureCombo, std::function<void()> okCB, std::function<void()> cancelCB);
    void OnOKClicked();
    void OnCancelClicked();
    void OnShowAboutInformationClicked();
    void OnNetworkTestClicked();
    void OnPlayGestureVideoClicked();
    void OpenServicePolicyUrl();
    void OpenPrivacyPolicyUrl();

    // The values OK would store.
    int pendingTargetFPSLevel() const { return m_targetFPSLevel; }
    int pendingCameraSizeLevel() const { return m_cameraSizeLevel; }
    int pendingOrientationMode() const { return m_orientationMode; }
    bool pendingMuteSound() const { return m_muteSound; }
    AboutInformationUIController* aboutDialog() const { return m_aboutInformationController.get(); }

private:
    template <typename T>
    T* MakeOnce(engine::Ref<T>& made, const std::string& templ, engine::GameObject* parent);

    std::function<void()> m_okCB, m_cancelCB;
    engine::Ref<FPSUIController> m_fpsController;
    engine::Ref<CameraSizeUIController> m_cameraSizeController;
    engine::Ref<OrientationUIController> m_orientationController;
    engine::Ref<ToggleSettingUIController> m_muteSoundController;
    engine::Ref<SupportButtonController> m_supportButton;
    engine::Ref<AboutInformationUIController> m_aboutInformationController;
    int m_targetFPSLevel = 1, m_cameraSizeLevel = 0, m_orientationMode = 2;
    std::string m_firstLanguage;
    bool m_useBWF = true, m_muteSound = false;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
