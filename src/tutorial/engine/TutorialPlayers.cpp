/*
 * Forwards reads and requests of the local simulation to the player object, and player creation to
 * the registry. Nothing is cached, so a result reflects the player at the moment of the call, and
 * pointers may be null when the player has no such object.
 */
#include "tutorial/engine/TutorialPlayers.h"

#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ClothingController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

namespace game::tutorial_players {

ObjectController* PersonObject(const PlayerController& p) { return p.ownObject(); }
int ObjectId(const PlayerController& p) { return p.objectId(); }
float Age(const PlayerController& p) { return p.age(); }
float Heat(const PlayerController& p) { return p.heat(); }
int FoodStore(const PlayerController& p) { return p.foodStore(); }
int FoodCapacity(const PlayerController& p) { return p.foodCapacity(); }
int HeldId(const PlayerController& p) { return p.holdingId(); }
ObjectController* HeldObject(const PlayerController& p) { return p.heldObject(); }
engine::Vec2Int GridPos(const PlayerController& p) { return p.GetGridPos(false); }
engine::Vec3 Position(const PlayerController& p) { return p.gameObject().position(); }

// A player without a person object counts as not flipped.
bool VisualFlipped(const PlayerController& p) {
    const ObjectController* o = PersonObject(p);
    return o && o->visualFlipped();
}

ClothingController* Clothing(const PlayerController& p) { return p.clothing(); }
PlayerController* HeldPlayer(const PlayerController& p) { return p.heldPlayer(); }

// Without a registry the failure is logged and null returned, so callers must check the result.
PlayerController* CreatePlayer(int playerId, int objectId, WorldMap& map, float age) {
    auto* mgr = PlayerManager::singleton();
    if (!mgr) {
        engine::LogError("no player registry in the scene");
        return nullptr;
    }
    return mgr->CreatePlayer(playerId, objectId, &map, age);
}

void SetPathToDest(PlayerController& p, const std::vector<engine::Vec2Int>& path) {
    // An empty path is dropped here, so it doesn't replace a path the player is already walking.
    if (path.empty()) return;
    p.SetPathToDest(path);
}

}  // namespace game::tutorial_players
