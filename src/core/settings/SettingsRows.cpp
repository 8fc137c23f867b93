/*
 * Implements the settings rows on top of toggles and binds them to interface templates. Each Awake
 * subscribes to its toggles, and the handlers pass changes on through m_changeCB, doing nothing
 * while that is null. A Show therefore clears the callback, sets the toggles and stores the new
 * callback, in that order. RegisterSettingsComponents ties each component name to a function that
 * adds the component to a node and fills its references.
 */
#include "core/settings/SettingsRows.h"

#include "core/settings/InGameSettingsUIController.h"
#include "core/ui/UiTemplate.h"
#include "engine/ui/Controls.h"

namespace game {

using engine::ui::Toggle;

// ---- frame rate

void FPSUIController::Awake() {
    auto* t = lowToggle.get();
    if (!t) return;
    m_sub = t->onValueChanged().Subscribe([this](bool on) {
        // On reports level 0, off reports level 1.
        if (m_changeCB) m_changeCB(1 - (on ? 1 : 0));
    });
    t->SetIsOn(false, false);
}

void FPSUIController::Show(int fpsLevel, std::function<void(int)> changeCB) {
    m_changeCB = nullptr;
    // Any level other than 0 counts as normal and leaves the toggle off.
    if (auto* t = lowToggle.get()) t->SetIsOn(fpsLevel == 0);
    m_changeCB = std::move(changeCB);
}

// ---- rows of three choices

void ChoiceRowController::Awake() {
    auto* group = gameObject().AddComponent<engine::ui::ToggleGroup>();
    group->allowSwitchOff = false;
    const auto ts = toggles();
    for (int i = 0; i < 3; ++i) {
        Toggle* t = ts[size_t(i)];
        if (!t) continue;
        t->SetIsOn(false, false);
        t->SetGroup(group);
        // Choosing another toggle also turns the old one off; reacting only to "on" gives one
        // report per choice. The captured index goes through ValueOf: index 2 is reported as 1 for
        // the view size and as 2 for the orientation.
        m_subs += t->onValueChanged().Subscribe([this, i](bool on) {
            if (on && m_changeCB) m_changeCB(ValueOf(i));
        });
    }
}

void ChoiceRowController::Enable(bool enabled) {
    for (Toggle* t : toggles())
        if (t) t->interactable = enabled;
}

// The index must be 0 to 2 and is not checked here; both callers map their value into that range.
// All toggles go off before the chosen one goes on, so no earlier choice survives. The callback
// stays null afterwards, until the caller passes the new one to Report.
void ChoiceRowController::Select(int index) {
    m_changeCB = nullptr;
    const auto ts = toggles();
    if (auto* g = gameObject().GetComponent<engine::ui::ToggleGroup>()) g->SetAllTogglesOff(false);
    for (Toggle* t : ts)
        if (t) t->SetIsOn(false, false);
    if (Toggle* t = ts[size_t(index)]) t->SetIsOn(true);
}

std::array<Toggle*, 3> CameraSizeUIController::toggles() const {
    return {nearToggle.get(), mediumToggle.get(), farToggle.get()};
}

void CameraSizeUIController::Show(int level, std::function<void(int)> changeCB) {
    // Every int is accepted: -5 selects index 0, 0 selects index 1 and 7 selects index 2.
    Select(level < 0 ? 0 : level == 0 ? 1 : 2);
    Report(std::move(changeCB));
}

std::array<Toggle*, 3> OrientationUIController::toggles() const {
    return {portraitToggle.get(), landscapeToggle.get(), autoToggle.get()};
}

void OrientationUIController::Show(int mode, std::function<void(int)> changeCB) {
    // Modes 0 and 1 are their own index; any other value, such as 2 or -1, selects automatic.
    Select(mode == 0 ? 0 : mode == 1 ? 1 : 2);
    Report(std::move(changeCB));
}

// ---- one on/off setting

void ToggleSettingUIController::Awake() {
    auto* t = toggle.get();
    if (!t) return;
    m_sub = t->onValueChanged().Subscribe([this](bool on) {
        if (m_changeCB) m_changeCB(on);
    });
    t->SetIsOn(false, false);
}

void ToggleSettingUIController::Show(bool enable, std::function<void(bool)> changeCB) {
    m_changeCB = nullptr;
    if (auto* t = toggle.get()) t->SetIsOn(enable);
    m_changeCB = std::move(changeCB);
}

// ---- template bindings

void RegisterSettingsComponents() {
    using engine::GameObject;
    // The component and reference names are plain strings, which the compiler does not check
    // against the templates; renaming a member here leaves them as they are.
    RegisterUiComponent("FPSUIController", [](GameObject& node, const UiRefs& r) {
        node.AddComponent<FPSUIController>()->lowToggle = r.RefOf<Toggle>("lowToggle");
    });
    RegisterUiComponent("CameraSizeUIController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<CameraSizeUIController>();
        c->nearToggle = r.RefOf<Toggle>("nearToggle");
        c->mediumToggle = r.RefOf<Toggle>("mediumToggle");
        c->farToggle = r.RefOf<Toggle>("farToggle");
    });
    RegisterUiComponent("OrientationUIController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<OrientationUIController>();
        c->portraitToggle = r.RefOf<Toggle>("portraitToggle");
        c->landscapeToggle = r.RefOf<Toggle>("landscapeToggle");
        c->autoToggle = r.RefOf<Toggle>("autoToggle");
    });
    RegisterUiComponent("ToggleSettingUIController", [](GameObject& node, const UiRefs& r) {
        node.AddComponent<ToggleSettingUIController>()->toggle = r.RefOf<Toggle>("toggle");
    });
    RegisterUiComponent("InGameSettingsUIController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<InGameSettingsUIController>();
        c->fpsTemplate = r.String("fpsTemplate");
        c->cameraSizeTemplate = r.String("cameraSizeTemplate");
        c->orientationTemplate = r.String("orientationTemplate");
        c->muteSoundTemplate = r.String("muteSoundTemplate");
        c->closeButton = r.RefOf<engine::ui::Button>("closeButton");
        c->quitButton = r.RefOf<engine::ui::Button>("quitButton");
        c->listRoot = engine::Ref<GameObject>(r.Object("listRoot"));
    });
    for (const char* t : {"UI/FPSRow", "UI/CameraSizeRow", "UI/OrientationRow", "UI/MuteRow"}) RegisterUiTemplate(t);
}

}  // namespace game
