/*
 * Switches toggles on and off and keeps a group to one toggle on. Clicks and code go through
 * SetIsOn, which sets the flag, shows or hides the check graphic, has the group switch the others
 * off and then raises the event. The group writes its members' flags directly, so SetIsOn's rule
 * about the last toggle on does not hold it back.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

ToggleGroup* Toggle::group() const { return m_group.get(); }

void Toggle::SetGroup(ToggleGroup* g) {
    if (auto* old = m_group.get()) old->Unregister(this);
    m_group = Ref<ToggleGroup>(g);
    if (g) {
        g->Register(this);
        // A toggle that joins while on wins: those already on in the group go off, with their
        // events.
        if (m_isOn) g->TurnOthersOff(this, true);
    }
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (m_isOn == on) return;
    ToggleGroup* g = m_group.get();
    // The last toggle on in a group that does not allow switching off stays on.
    if (!on && g && !g->allowSwitchOff && g->ActiveToggles().size() == 1 && g->ActiveToggles()[0] == this)
        return;
    // Set before the others go off, so their listeners already see this toggle on; its own event
    // comes last.
    m_isOn = on;
    ShowGraphic();
    if (on && g) g->TurnOthersOff(this, notify);
    if (notify) m_onValueChanged.Raise(on);
}

void Toggle::ShowGraphic() {
    if (auto* g = graphic.get()) g->SetEnabled(m_isOn);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDestroy() {
    if (auto* g = m_group.get()) g->Unregister(this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void ToggleGroup::Register(Toggle* t) {
    if (std::none_of(m_toggles.begin(), m_toggles.end(), [t](auto& r) { return r.get() == t; })) m_toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    m_toggles.erase(std::remove_if(m_toggles.begin(), m_toggles.end(), [t](auto& r) { return !r || r.get() == t; }),
                    m_toggles.end());
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : m_toggles)
        if (auto* t = r.get()) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::TurnOthersOff(Toggle* on, bool notify) {
    // toggles() returns a copy, so a listener that moves a toggle in or out of the group does not
    // disturb this loop.
    for (auto* t : toggles())
        if (t != on && t->m_isOn) {
            t->m_isOn = false;
            t->ShowGraphic();
            if (notify) t->m_onValueChanged.Raise(false);
        }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (auto* t : toggles())
        if (t->m_isOn) {
            t->m_isOn = false;
            t->ShowGraphic();
            if (notify) t->m_onValueChanged.Raise(false);
        }
}

// Only toggles registered by now count; the earliest one is switched on, and its event is raised.
void ToggleGroup::Start() {
    // One toggle on when switching off is not allowed.
    if (!allowSwitchOff && !AnyTogglesOn() && !m_toggles.empty())
        if (auto* first = m_toggles.front().get()) first->SetIsOn(true);
}

}  // namespace engine::ui
