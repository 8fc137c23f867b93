#pragma once
// A toggle (on or off, its check graphic shown while on) and a group in which at most one toggle is on (and,
// unless the group allows switching off, exactly one once any was on).
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;  // the check mark
    Event<bool>& onValueChanged() { return m_onValueChanged; }

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on, bool notify = true);
    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* g);

    void Start() override;
    void OnDestroy() override;
    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;

private:
    friend class ToggleGroup;
    void ShowGraphic();
    bool m_isOn = false;
    Ref<ToggleGroup> m_group;
    Event<bool> m_onValueChanged;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void Start() override;
    std::vector<Toggle*> toggles() const;
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnOthersOff(Toggle* on, bool notify);
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine::ui
