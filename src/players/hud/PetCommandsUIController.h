#pragma once
// The pet commands panel: the commands the companion's abilities allow, each spoken aloud by the player when
// it is sent, and how fed the companion is. The HUD shows the panel's button while the self player has a
// companion and toggles the command list with it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

namespace game {

class ControlledObjectController;

class PetCommandsUIController : public engine::Component {
public:
    static constexpr int kStayCmdId = 1;
    static constexpr int kFollowCmdId = 2;
    static constexpr int kProtectCmdId = 3;
    static constexpr int kHuntRabbitCmdId = 4;
    static constexpr int kCatchAttackerCmdId = 5;
    static constexpr int kFindTreasureCmdId = 6;

    // Set in the template.
    engine::Ref<engine::GameObject> commandList;
    std::string commandButtonTemplate;
    engine::Ref<engine::GameObject> buttonRoot;
    engine::Ref<engine::ui::Image> hungerIndicator;

    // Given by the HUD: sends a command to the companion with the words the player speaks, and the language of
    // the self family (empty: the user's language).
    std::function<void(ControlledObjectController*, int cmdId, const std::string& speech)> commandPet;
    std::function<std::string()> familyLanguage;

    void Awake() override;
    // Back to its state as made: no companion, no commands, no callbacks (the buttons it made are the caller's
    // to remove).
    void Reset();

    ControlledObjectController* Target() const;
    void SetTarget(ControlledObjectController* target);
    int CommandCount() const;
    bool ShowCommandList() const;
    void SetShowCommandList(bool show);
    void ToggleCommandList() { SetShowCommandList(!ShowCommandList()); }
    void RebuildCommandList();
    void UpdateHungerIndicator(int amount, int capacity);
    void AddButton(const std::string& cmdName, int cmdId, const std::string& speech);
    void InvokeCommand(int id, const std::string& speech);

    engine::ui::Button* button() const { return _button.get(); }

private:
    engine::Ref<ControlledObjectController> _target;
    engine::Ref<engine::ui::Button> _button;
    engine::SubscriptionSet m_targetSubs;
    engine::SubscriptionSet m_buttonSubs;
};

}  // namespace game
