#pragma once
// The HUD's speech panels: what every player types, and speech at a map cell, shown over the world.
#include <string>

#include "engine/Object.h"

namespace game {

class GameUIController;
class PlayerController;
class PlayerSpeechesController;

class HudSpeech {
public:
    explicit HudSpeech(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    engine::Ref<PlayerSpeechesController> playerSpeechesController;

    // ---- the HUD's hooks
    void Initialize();
    // Every player the registry makes: its typed texts go to the speech panels.
    void OnPlayerBorn(PlayerController* player);

    void LocationSpeechUpdated(int x, int y, const std::string& text);

private:
    GameUIController& m_hud;
};

}  // namespace game
