#pragma once
// The settings list the HUD opens during play: frame rate, view size, orientation and muting, each stored and
// applied as soon as it changes, and a quit button offered only when the HUD asks for it.
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace game {

class IFeatureCombo;
class FPSUIController;
class CameraSizeUIController;
class OrientationUIController;
class ToggleSettingUIController;

class InGameSettingsUIController : public engine::Component {
public:
    // Row templates, made under listRoot on first use.
    std::string fpsTemplate, cameraSizeTemplate, orientationTemplate, muteSoundTemplate;
    engine::Ref<engine::ui::Button> closeButton, quitButton;
    engine::Ref<engine::GameObject> listRoot;

    void Awake() override;
    // Escape closes the list.
    void Update() override;
    // featureCombo does not change what the list offers; bwfChanged is kept for the speech filter, which the
    // list has no row for.
    void Show(bool showQuit, const IFeatureCombo* featureCombo, std::function<void()> bwfChanged,
              std::function<void()> quitCB);
    void Hide();

    FPSUIController* fpsRow() const { return m_fpsController.get(); }
    CameraSizeUIController* cameraSizeRow() const { return m_cameraSizeController.get(); }
    OrientationUIController* orientationRow() const { return m_orientationController.get(); }
    ToggleSettingUIController* muteRow() const { return m_muteSoundController.get(); }

private:
    template <typename T>
    T* Row(engine::Ref<T>& row, const std::string& templ);

    engine::Ref<FPSUIController> m_fpsController;
    engine::Ref<CameraSizeUIController> m_cameraSizeController;
    engine::Ref<OrientationUIController> m_orientationController;
    engine::Ref<ToggleSettingUIController> m_muteSoundController;
    engine::Subscription m_close, m_quit;
};

}  // namespace game
