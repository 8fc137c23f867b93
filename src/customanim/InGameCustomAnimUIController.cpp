/*
 * Shows stored clips on a fixed set of buttons, one tab at a time, and plays the one clicked.
 * Initialize makes the buttons, subscribes to them, groups the clips into tabs and opens the
 * first. ActivateTab then writes each clip's guid into a button's object name, and a click reads
 * it back from there. Reset drops subscriptions and tabs but keeps the buttons for the next
 * Initialize.
 */
#include "customanim/InGameCustomAnimUIController.h"

#include "customanim/CustomAnimManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "players/InteractionManager.h"

namespace game {

engine::ui::Button* InGameCustomAnimUIController::TabButton(int i) const {
    switch (i) {
        case 0: return tabButton_1.get();
        case 1: return tabButton_2.get();
        case 2: return tabButton_3.get();
        default: return nullptr;
    }
}

// Uses the template if it yields an object, otherwise builds a plain button with a label below it.
engine::GameObject* InGameCustomAnimUIController::MakeButton(engine::GameObject* root) {
    if (!entryButtonPrefab.empty())
        if (auto* made = engine::ui::InstantiateUnder(entryButtonPrefab, root)) return made;
    // The child count places the new button after the existing ones: the third has k = 2 and x =
    // 168. A step of 84 with a width of 64 leaves a gap of 20.
    const float k = static_cast<float>(root->childCount());
    auto* obj = engine::GameObject::Create("", root);
    engine::ui::RectOf(obj)->Anchor({0, 0.5f}, {0, 0.5f}, {k * 84.0f, 10}, {64, 64});
    obj->AddComponent<engine::ui::Image>()->color = {0.55f, 0.42f, 0.3f, 1};
    obj->AddComponent<engine::ui::Button>();
    auto* label = engine::GameObject::Create("Text", obj);
    engine::ui::RectOf(label)->Anchor({0.5f, 0}, {0.5f, 1}, {0, -2}, {96, 20});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->alignment = engine::ui::TextAnchor::UpperCenter;
    text->color = {0.2f, 0.15f, 0.1f, 1};
    return obj;
}

InGameCustomAnimUIController* InGameCustomAnimUIController::MakePanel(engine::GameObject* parent) {
    auto* panel = engine::GameObject::Create("AnimationList", parent);
    engine::ui::RectOf(panel)->Anchor({0.5f, 1}, {0.5f, 0}, {-180, 8}, {440, 150});
    panel->AddComponent<engine::ui::Image>()->color = {0.96f, 0.93f, 0.84f, 0.95f};
    auto* row = engine::GameObject::Create("Buttons", panel);
    engine::ui::RectOf(row)->Stretch(12, 50, 12, 10);
    auto* picker = panel->AddComponent<InGameCustomAnimUIController>();
    picker->buttonRoot = row;
    // Pointers to the three fields let the loop assign them by index.
    engine::Ref<engine::ui::Button>* tabs[] = {&picker->tabButton_1, &picker->tabButton_2, &picker->tabButton_3};
    for (int i = 0; i < 3; ++i) {
        auto* tab = engine::GameObject::Create("Tab" + std::to_string(i + 1), panel);
        // Centres fall at -70, 0 and 70; with a width of 60 that leaves 10 between tabs.
        engine::ui::RectOf(tab)->Anchor({0.5f, 0}, {0.5f, 0}, {-70.0f + 70.0f * i, 8}, {60, 34});
        tab->AddComponent<engine::ui::Image>()->color = {0.8f, 0.72f, 0.55f, 1};
        *tabs[i] = tab->AddComponent<engine::ui::Button>();
        auto* label = engine::GameObject::Create("Text", tab);
        engine::ui::RectOf(label)->Stretch();
        auto* text = label->AddComponent<engine::ui::Text>();
        text->text = std::to_string(i + 1);
        text->alignment = engine::ui::TextAnchor::MiddleCenter;
        text->color = {0.2f, 0.15f, 0.1f, 1};
    }
    // The panel starts hidden.
    panel->SetActive(false);
    return picker;
}

void InGameCustomAnimUIController::SetGuidToButton(const std::string& guid, const std::string& name,
                                                   engine::GameObject& button) {
    // The object name carries the clip's guid, so other code must not rename these buttons. An
    // empty guid marks a button without a clip.
    button.SetName(guid);
    if (auto* text = button.GetComponentInChildren<engine::ui::Text>(true)) text->text = name;
}

void InGameCustomAnimUIController::Initialize() {
    auto* root = buttonRoot.get();
    if (!root) root = &gameObject();
    // Drops the earlier subscriptions first; otherwise a second call would make one click play the
    // clip twice.
    m_subs.Clear();
    if (m_buttons.empty())
        for (int i = 0; i < kButtonCount; ++i) m_buttons.emplace_back(MakeButton(root));
    for (const auto& made : m_buttons) {
        auto* obj = made.get();
        if (!obj) continue;
        SetGuidToButton("", "", *obj);
        if (auto* button = obj->GetComponent<engine::ui::Button>()) {
            // The handler holds a Ref and reads the name at the moment of the click, so switching
            // tabs needs no new subscription.
            const engine::Ref<engine::GameObject> at(obj);
            m_subs += button->onClick().Subscribe([this, at] {
                if (auto* o = at.get()) AnimationClicked(o->name());
            });
        }
    }
    m_animTabs.clear();
    if (auto* store = CustomAnimManager::singleton()) {
        for (const auto& guid : store->animGuids()) {
            std::string name;
            bool permanent = false;
            // Clips whose info can't be read, or that aren't permanent, are left out.
            if (!store->GetAnimationInfo(guid, name, permanent) || !permanent) continue;
            // Opens a new tab at the first clip and whenever the last tab is full: seven clips
            // give tabs of five and two.
            if (m_animTabs.empty() || m_animTabs.back().size() == static_cast<size_t>(kButtonCount))
                m_animTabs.emplace_back();
            m_animTabs.back().push_back({guid, name});
        }
    }
    // With a single tab or none there is nothing to switch, so the tab buttons are hidden.
    const bool tabs = m_animTabs.size() >= 2;
    for (int i = 0; i < 3; ++i) {
        auto* tab = TabButton(i);
        if (!tab) continue;
        tab->gameObject().SetActive(tabs);
        if (tabs) m_subs += tab->onClick().Subscribe([this, i] { ActivateTab(i); });
    }
    if (!m_animTabs.empty()) ActivateTab(0);
}

void InGameCustomAnimUIController::Reset() {
    m_subs.Clear();
    m_animTabs.clear();
    for (const auto& made : m_buttons)
        if (auto* obj = made.get()) SetGuidToButton("", "", *obj);
    for (int i = 0; i < 3; ++i)
        if (auto* tab = TabButton(i)) {
            // Undoes what ActivateTab and Initialize did to the tab buttons, so none stays
            // disabled or hidden.
            tab->interactable = true;
            tab->gameObject().SetActive(true);
        }
    SetOpen(false);
}

size_t InGameCustomAnimUIController::listedClips() const {
    size_t n = 0;
    for (const auto& tab : m_animTabs) n += tab.size();
    return n;
}

// Rewrites the buttons for the given tab. Buttons past the tab's last clip, or all of them if the
// tab doesn't exist, are blanked so that no clip of the previous tab stays clickable.
void InGameCustomAnimUIController::ActivateTab(int index) {
    auto* root = buttonRoot.get();
    if (!root) root = &gameObject();
    const bool exists = index >= 0 && index < static_cast<int>(m_animTabs.size());
    // Goes through the container's children by position, so child k shows clip k of the tab.
    for (size_t k = 0; k < root->childCount(); ++k) {
        auto* button = root->GetChild(k);
        if (exists && k < m_animTabs[static_cast<size_t>(index)].size()) {
            const auto& info = m_animTabs[static_cast<size_t>(index)][k];
            SetGuidToButton(info.guid, info.name, *button);
        } else {
            SetGuidToButton("", "", *button);
        }
    }
    if (index < 0 || index > 2) return;
    // The open tab's own button is disabled, which also marks it as the current one.
    for (int i = 0; i < 3; ++i)
        if (auto* tab = TabButton(i)) tab->interactable = i != index;
}

void InGameCustomAnimUIController::AnimationClicked(const std::string& guid) {
    // A blank button passes an empty guid; the click is ignored and the panel stays open.
    if (guid.empty()) return;
    if (auto* interaction = InteractionManager::singleton()) interaction->PlayCustomAnimation(guid);
    animPlayedEvent.Raise();
    SetOpen(false);
}

}  // namespace game
