#pragma once
// The HUD's controls of an observer: the pick-target toggle (a tap on the world then picks the player to watch)
// and the living-people browser with its button.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

namespace game {

class GameUIController;
class PlayerBrowserUIController;

class HudObserverControls {
public:
    explicit HudObserverControls(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    std::string playerBrowserTemplate;
    engine::Ref<engine::ui::Toggle> pickTargetToggle;
    engine::Ref<engine::ui::Button> playerListButton;

    // ---- the HUD's hooks
    // Hears the picks of a watched player.
    void Listen();
    void Start();
    void OnDestroy() { m_subs.Clear(); }
    // Forgets the session (the browser is removed with what was made on demand).
    void Reset() {
        m_subs.Clear();
        m_playerBrowserController.reset();
    }
    // Another player is watched: the browser closes, the toggle goes off.
    void ObservedTargetChanged();

    void OnPickTargetToggled(bool on);
    // A tap in pick mode found a player (true) or none.
    void OnObserveTargetPicked(bool pickedAPlayer);
    void PlayerListButtonClicked();
    PlayerBrowserUIController* playerBrowser() const;

private:
    GameUIController& m_hud;
    engine::Ref<PlayerBrowserUIController> m_playerBrowserController;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
