#pragma once
// What the local simulation reads of a player and the few things it asks of the player registry, in one
// place: the simulation sees players only through these calls.
#include <vector>

#include "engine/Math.h"

namespace game {

class ClothingController;
class ObjectController;
class PlayerController;
class WorldMap;

namespace tutorial_players {

// The person object id that shows the player.
int ObjectId(const PlayerController& p);
float Age(const PlayerController& p);
float Heat(const PlayerController& p);
int FoodStore(const PlayerController& p);
int FoodCapacity(const PlayerController& p);
// What the player holds: an object id, 0 nothing, the negated id of a held player.
int HeldId(const PlayerController& p);
// The player's position converted to the nearest cell.
engine::Vec2Int GridPos(const PlayerController& p);
engine::Vec3 Position(const PlayerController& p);
bool VisualFlipped(const PlayerController& p);
ObjectController* PersonObject(const PlayerController& p);
// The instance in the player's hand, or none.
ObjectController* HeldObject(const PlayerController& p);
ClothingController* Clothing(const PlayerController& p);
PlayerController* HeldPlayer(const PlayerController& p);

// A new player with the id and the person object on the map, registered (the first one is the self player),
// its person told the age given as soon as it stands.
PlayerController* CreatePlayer(int playerId, int objectId, WorldMap& map, float age);
// Gives the player a local walking path (grid cells, first its own cell).
void SetPathToDest(PlayerController& p, const std::vector<engine::Vec2Int>& path);

}  // namespace tutorial_players
}  // namespace game
