/*
 * Passes speech on to the panel controller, a player's typed text through an event subscribed at
 * birth and a map cell's text by a direct call; without a controller both are dropped.
 */
#include "players/hud/HudSpeech.h"

#include "players/PlayerController.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/GameUIController.h"
#include "world/WorldViewer.h"

namespace game {

void HudSpeech::Initialize() {
    if (auto* speeches = playerSpeechesController.get(); speeches && m_hud.viewer())
        speeches->SetCamera(m_hud.viewer()->camera());
}

void HudSpeech::OnPlayerBorn(PlayerController* player) {
    // Filed under the player in the HUD's own set, since this class keeps no subscriptions to
    // clear.
    m_hud.playerSubscriptions().Add(
        player, player->typeTextEvent().Subscribe([this](PlayerController* p, std::shared_ptr<ITypeTextEventParam> param) {
            if (auto* speeches = playerSpeechesController.get(); speeches && p && param) param->Display(*p, *speeches);
        }));
}

void HudSpeech::LocationSpeechUpdated(int x, int y, const std::string& text) {
    if (auto* speeches = playerSpeechesController.get()) speeches->Display(x, y, text);
}

}  // namespace game
