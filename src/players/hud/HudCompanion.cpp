/*
 * A change of the self player's companion sets the pet panel's target, shows or hides the command
 * button and may start or withdraw a request for a name through HudNaming. Initialize subscribes
 * to that change only in play, neither observing nor in the tutorial, while Listen has no such
 * test.
 */
#include "players/hud/HudCompanion.h"

#include "players/InteractionManager.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/PetCommandsUIController.h"
#include "world/ControlledObjectController.h"

namespace game {

void HudCompanion::Awake() {
    Show(showPetCommandsListButton, false);
    Show(petCommandList, false);
}

void HudCompanion::Initialize() {
    if (m_hud.mode().observer || m_hud.mode().tutorial) return;
    if (auto* players = PlayerManager::singleton())
        m_subs += players->selfCompanionChangedEvent.Subscribe(
            [this](ControlledObjectController* c) { OnSelfCompanionChanged(c); });
    // The registry is looked up at each call and not captured, so the panel gets the current
    // family language, or an empty string without a registry.
    if (auto* pets = petCommandsController.get())
        pets->familyLanguage = [] {
            auto* players = PlayerManager::singleton();
            return players ? players->selfFamilyLanguage() : std::string();
        };
    if (auto* b = showPetCommandsListButton.get())
        m_subs += b->onClick().Subscribe([this] {
            if (auto* pets = petCommandsController.get()) pets->ToggleCommandList();
        });
}

void HudCompanion::Listen() {
    if (auto* im = InteractionManager::singleton())
        m_subs += im->worldMapClickedEvent.Subscribe([this] { OnWorldMapClicked(); });
}

bool HudCompanion::hasUnnamedCompanion() const {
    auto* pets = petCommandsController.get();
    auto* pet = pets ? pets->Target() : nullptr;
    return pet && pet->Name.empty();
}

void HudCompanion::OnSelfCompanionChanged(ControlledObjectController* companion) {
    Show(showPetCommandsListButton, companion != nullptr);
    auto* pets = petCommandsController.get();
    if (!pets) return;
    pets->SetTarget(companion);
    // Losing the companion closes the list; a switch from one companion to another leaves it as it
    // is.
    if (!companion) pets->SetShowCommandList(false);
    auto& naming = m_hud.naming();
    // Asks only when no other naming is under way, and below withdraws only its own request, so a
    // naming begun for something else survives the companion's coming and going.
    if (companion && companion->Name.empty() && naming.namingAction() == HudNaming::ENamingAction::None)
        naming.AskName(HudNaming::ENamingAction::CompanionName);
    else if (!companion && naming.namingAction() == HudNaming::ENamingAction::CompanionName)
        naming.SetNamingAction(HudNaming::ENamingAction::None);
}

void HudCompanion::OnWorldMapClicked() {
    if (auto* pets = petCommandsController.get()) pets->SetShowCommandList(false);
}

}  // namespace game
