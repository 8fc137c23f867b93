#pragma once
// The HUD's part for the self player's companion: the pet-commands button and list, and the wish for a name when
// an unnamed companion follows.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace game {

class ControlledObjectController;
class GameUIController;
class PetCommandsUIController;

class HudCompanion {
public:
    explicit HudCompanion(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    engine::Ref<engine::GameObject> petCommandList;
    engine::Ref<PetCommandsUIController> petCommandsController;
    engine::Ref<engine::ui::Button> showPetCommandsListButton;

    // ---- the HUD's hooks
    void Awake();
    // In play: hears the self player's companion.
    void Initialize();
    // Hears the clicks on the world map (they close the list).
    void Listen();
    void OnDestroy() { m_subs.Clear(); }

    void OnSelfCompanionChanged(ControlledObjectController* companion);
    void OnWorldMapClicked();
    // The pet panel has a target without a name.
    bool hasUnnamedCompanion() const;

private:
    GameUIController& m_hud;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
