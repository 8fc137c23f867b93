#pragma once
// The rows shared by the lobby's settings dialog and the in-game settings list: frame rate, view size,
// orientation and one on/off setting (muting). Each row's Show sets its state first and then keeps the callback,
// so the state it is shown with is never reported; a toggle turned on by the user reports its value, a toggle
// turned off by another one reports nothing. A row of choices keeps exactly one of them on.
#include <array>
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Toggle.h"

namespace game {

class FPSUIController : public engine::Component {
public:
    // On means the low level (30 frames a second).
    engine::Ref<engine::ui::Toggle> lowToggle;

    void Awake() override;
    // 1 normal, 0 low.
    void Show(int fpsLevel, std::function<void(int)> changeCB);

private:
    std::function<void(int)> m_changeCB;
    engine::Subscription m_sub;
};

// A row of three choices, one of them on, reporting -1/0/1 (view size) or 0/1/2 (orientation).
class ChoiceRowController : public engine::Component {
public:
    void Awake() override;
    // All interactable or not.
    void Enable(bool enabled);

protected:
    // The three toggles in the order of their reported values.
    virtual std::array<engine::ui::Toggle*, 3> toggles() const = 0;
    virtual int ValueOf(int index) const = 0;
    void Select(int index);
    void Report(std::function<void(int)> changeCB) { m_changeCB = std::move(changeCB); }

private:
    std::function<void(int)> m_changeCB;
    engine::SubscriptionSet m_subs;
};

class CameraSizeUIController : public ChoiceRowController {
public:
    engine::Ref<engine::ui::Toggle> nearToggle, mediumToggle, farToggle;
    // -1 near, 0 medium, 1 far (below 0 near, above 0 far).
    void Show(int level, std::function<void(int)> changeCB);

protected:
    std::array<engine::ui::Toggle*, 3> toggles() const override;
    int ValueOf(int index) const override { return index - 1; }
};

class OrientationUIController : public ChoiceRowController {
public:
    engine::Ref<engine::ui::Toggle> portraitToggle, landscapeToggle, autoToggle;
    // 0 portrait, 1 landscape, anything else automatic.
    void Show(int mode, std::function<void(int)> changeCB);

protected:
    std::array<engine::ui::Toggle*, 3> toggles() const override;
    int ValueOf(int index) const override { return index; }
};

class ToggleSettingUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Toggle> toggle;

    void Awake() override;
    void Show(bool enable, std::function<void(bool)> changeCB);

private:
    std::function<void(bool)> m_changeCB;
    engine::Subscription m_sub;
};

// Names the rows for interface templates ("FPSUIController", "CameraSizeUIController", "OrientationUIController",
// "ToggleSettingUIController", "InGameSettingsUIController").
void RegisterSettingsComponents();

}  // namespace game
