#include "tutorial/engine/TutorialPlayers.h"

#include <cmath>

#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ClothingController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

namespace game::tutorial_players {

ObjectController* PersonObject(const PlayerController& p) { return p.personObject(); }

int ObjectId(const PlayerController& p) {
    const ObjectController* o = PersonObject(p);
    return o ? o->id() : 0;
}

float Age(const PlayerController& p) {
    const ObjectController* o = PersonObject(p);
    return o ? o->currentAge() : 0.f;
}

float Heat(const PlayerController& p) { return p.heat(); }
// The registry's player keeps no food meter yet; the HUD's meter is the only reader of the food records.
int FoodStore(const PlayerController&) { return 0; }
int FoodCapacity(const PlayerController&) { return 0; }
int HeldId(const PlayerController& p) { return p.holdingId(); }
// The registry's player does not show what it holds yet.
ObjectController* HeldObject(const PlayerController&) { return nullptr; }
engine::Vec2Int GridPos(const PlayerController& p) { return p.GetGridPos(false); }

engine::Vec3 Position(const PlayerController& p) {
    const ObjectController* o = PersonObject(p);
    return o ? o->gameObject().position() : p.gameObject().position();
}

bool VisualFlipped(const PlayerController& p) {
    const ObjectController* o = PersonObject(p);
    return o && o->visualFlipped();
}

ClothingController* Clothing(const PlayerController& p) {
    ObjectController* o = PersonObject(p);
    return o ? o->GetComponent<ClothingController>() : nullptr;
}

PlayerController* HeldPlayer(const PlayerController& p) {
    auto* mgr = PlayerManager::singleton();
    return mgr && p.holdingId() < -1 ? mgr->GetRealPlayer(p.holdingId()) : nullptr;
}

PlayerController* CreatePlayer(int playerId, int objectId, WorldMap& map) {
    auto* mgr = PlayerManager::singleton();
    if (!mgr) {
        engine::LogError("no player registry in the scene");
        return nullptr;
    }
    auto* go = engine::GameObject::Create("Player " + std::to_string(playerId));
    auto* player = go->AddComponent<PlayerController>();
    player->SetPlayerId(playerId);
    if (ObjectController* person = map.CreateNewObject(objectId)) {
        person->gameObject().SetParent(go, false);
        player->SetPersonObject(person);
    }
    mgr->AddPlayer(player);
    return player;
}

void SetPathToDest(PlayerController& p, const std::vector<engine::Vec2Int>& path) {
    // Until the avatar walks its own paths, the player is placed on the path's last cell.
    if (path.empty()) return;
    const engine::Vec2Int end = path.back();
    p.gameObject().SetPosition({float(end.x), float(end.y), 0});
}

}  // namespace game::tutorial_players
