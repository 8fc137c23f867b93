#pragma once
// The in-game clip picker: five clip buttons showing the clips stored on the device in tabs of five, and three
// tab buttons. A pick plays the clip on the own avatar through the game server (the sender's avatar plays it
// when the server echoes it), raises animPlayedEvent and closes the panel. Built once per game.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "players/hud/CustomAnimPickerBase.h"

namespace engine::ui {
class Button;
}

namespace game {

class InGameCustomAnimUIController : public CustomAnimPickerBase {
public:
    static constexpr int kButtonCount = 5;

    struct AnimInfo {
        std::string guid;
        std::string name;
    };

    // Template values: the clip button template (a button with a text below it; empty makes a plain one), the
    // buttons' container and the three tab buttons.
    std::string entryButtonPrefab;
    engine::Ref<engine::GameObject> buttonRoot;
    engine::Ref<engine::ui::Button> tabButton_1, tabButton_2, tabButton_3;

    // A plain panel under the parent (above it): the clip buttons in a row and the three tab buttons below.
    static InGameCustomAnimUIController* MakePanel(engine::GameObject* parent);

    // Makes the clip buttons (at its first call; later calls use them again), lists the device's clips and wires
    // the buttons and tabs.
    void Initialize() override;
    void Reset() override;
    size_t listedClips() const override;
    size_t ownListeners() const override { return m_subs.size(); }
    void ActivateTab(int index);
    void AnimationClicked(const std::string& guid);
    // Names the button's object by the guid and shows the name on its label.
    static void SetGuidToButton(const std::string& guid, const std::string& name, engine::GameObject& button);

    const std::vector<std::vector<AnimInfo>>& animTabs() const { return m_animTabs; }

private:
    engine::GameObject* MakeButton(engine::GameObject* root);
    engine::ui::Button* TabButton(int i) const;

    std::vector<std::vector<AnimInfo>> m_animTabs;
    std::vector<engine::Ref<engine::GameObject>> m_buttons;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
