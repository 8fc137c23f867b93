#include "players/PlayerController.h"

#include <cmath>

#include "players/PlayerManager.h"
#include "world/ObjectController.h"

namespace game {

bool PlayerController::isSelf() const {
    auto* mgr = PlayerManager::singleton();
    return mgr && mgr->selfPlayer() == this;
}

ObjectController* PlayerController::personObject() const { return m_person.get(); }

void PlayerController::SetPersonObject(ObjectController* person) { m_person = engine::Ref<ObjectController>(person); }

engine::Vec2Int PlayerController::GetGridPos(bool) const {
    const engine::GameObject* shown = m_person ? m_person->gameObjectPtr() : gameObjectPtr();
    const engine::Vec3 p = shown->position();
    return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
}

// The effects of the records that the avatar's own rules apply (status, food, walking, speech, names,
// dying and death, emotions, animations, range, graves) are filled in with the avatar.
void PlayerController::Execute(PlayerStatusUpdate&) {}
void PlayerController::Execute(PlayerFoodUpdate&) {}
void PlayerController::Execute(PlayerMoveUpdate&) {}
void PlayerController::Execute(PlayerSpeechUpdate&) {}
void PlayerController::Execute(PlayerNameUpdate&) {}
void PlayerController::Execute(PlayerLineageUpdate& update) { m_ancestorIds = update.ancestorIds; }
void PlayerController::Execute(PlayerCurseLevelUpdate& update) { m_curseLevel = update.curseLevel; }
void PlayerController::Execute(PlayerHeatUpdate& update) { m_heat = update.heat; }
void PlayerController::Execute(PlayerDyingUpdate&) {}
void PlayerController::Execute(PlayerDeathUpdate&) {}
void PlayerController::Execute(PlayerEmotionUpdate&) {}
void PlayerController::Execute(PlayerAnimationUpdate&) {}
void PlayerController::Execute(PlayerOutOfRangeUpdate&) {}
void PlayerController::Execute(GraveCreationUpdate&) {}

}  // namespace game
