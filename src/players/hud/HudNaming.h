#pragma once
// The HUD's naming and speech typing: the pending naming action behind the name button (an Eve's family and
// given name, a carried baby's name, a companion's name), the keyboard routines that take a name or a spoken
// line, and the check of a new self player's own name.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {
class TouchScreenKeyboard;
}

namespace game {

class GameUIController;
class PlayerController;

class HudNaming {
public:
    // The name the HUD asks for next (the name button shows while one is pending).
    enum class ENamingAction { None = 0, SelfFamilyName = 1, SelfGivenName = 2, SonGivenName = 3, DaughterGivenName = 4,
                               CompanionName = 5 };
    // The length limit of every name.
    static constexpr int kNameLengthLimit = 15;

    explicit HudNaming(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    engine::Ref<engine::ui::Button> keyboardButton, nameButton;

    // ---- the HUD's hooks
    void Initialize(bool blockNamingSelf) { m_blockNamingSelf = blockNamingSelf; }
    // Hears what the self player carries.
    void Listen();
    void Start();
    void OnDestroy();
    // Forgets the session: no keyboard, no pending name, nothing cached.
    void Reset();
    // A self player is born: its name is checked and followed.
    void OnSelfBorn(PlayerController* self);

    ENamingAction namingAction() const { return m_namingAction; }
    // Any action but None shows the name button and makes it bump; None hides it.
    void SetNamingAction(ENamingAction action);
    // Asks for the name of the action at once.
    void AskName(ENamingAction action);
    void NameButtonClicked();
    void KeyboardButtonClicked();
    // Lets the self-name check go on (the local tutorial calls it when its lesson reaches naming).
    void UnblockNameSelfButton(PlayerController* player);
    void UpdateSelfNamingAction(PlayerController* self, const std::string& displayName);
    void OnSelfHeldPlayerChanged(PlayerController* other);
    void SendSelfNameToServer(const std::string& familyName, const std::string& givenName);
    engine::ui::TouchScreenKeyboard* currentKeyboard() const { return m_currKeyboard.get(); }
    const std::string& cachedFamilyName() const { return m_cachedFamilyName; }
    bool blocksNamingSelf() const { return m_blockNamingSelf; }
    bool directChild() const { return m_directChild; }

private:
    engine::Routine CheckOwnName(PlayerController* self);
    engine::Routine HandlePlayerNaming();
    engine::Routine HandlePlayerTyping();

    GameUIController& m_hud;
    bool m_blockNamingSelf = false;
    std::shared_ptr<engine::ui::TouchScreenKeyboard> m_currKeyboard;
    ENamingAction m_namingAction = ENamingAction::None;
    std::string m_cachedFamilyName;
    bool m_directChild = false;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
