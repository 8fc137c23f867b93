#pragma once
// Where the world map meets the object instances, the catalogue, the transition rules and the players: the
// few operations the map's rules need of them, in one place.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ObjectController;
class IMapPlayer;
class WorldMap;

namespace MapObjects {

// ---- instances
int Id(const ObjectController& obj);
// A pooled instance of the id bound to the map; none for an id without a template (0 included).
ObjectController* Create(int objectId, WorldMap* map);
void Recycle(ObjectController& obj);
engine::GameObject* ParentOf(const ObjectController& obj);
// Makes the object a child of the map node (keeping its local placement).
void AttachTo(ObjectController& obj, engine::GameObject& mapNode);
// Takes the object off the map, keeping its world position.
void Detach(ObjectController& obj);
void SetGridPosition(ObjectController& obj, engine::Vec2Int cell);
// Slides from one grid cell to another at the given speed.
void SlideFrom(ObjectController& obj, engine::Vec2Int from, engine::Vec2Int to, float speed);
void StepOnFloor(ObjectController& obj, ObjectController* floor);
void SyncStateFrom(ObjectController& obj, const ObjectController& source);
bool Flip(const ObjectController& obj);
void SetFlip(ObjectController& obj, bool flip);
// Puts a dropped object where the dropper let it go, then settles it into the cell.
void PlaceDropped(ObjectController& obj, IMapPlayer& dropper, engine::Vec2Int cell);

// ---- definitions
bool BlocksWalking(const ObjectController& obj);
// True for a wide object, with how many cells it blocks to each side.
bool WideRadii(const ObjectController& obj, int& left, int& right);
// The translated name of an object id (empty when the id names nothing).
std::string TranslatedName(int objectId, WorldMap* map);
// The kind of any id (0 stays 0).
int OriginalId(int objectId);
// The original actor of the rule that makes newTarget from heldId as its new actor; 0 when none.
int ActorOfProduct(int heldId, int newTargetId);

// ---- containers (items in their text form: "id" or "id:sub:sub")
bool IsContainer(const ObjectController& obj);
bool ContentsEqual(const ObjectController& obj, const std::vector<std::string>& items);
void RefillContainer(ObjectController& obj, const std::vector<std::string>& items, WorldMap* map);

// ---- events
void RaiseAboutToDecay(ObjectController& obj, engine::Vec2Int cell);
void RaiseJustCreated(ObjectController& obj, engine::Vec2Int cell);
void RaiseJustUsed(ObjectController& obj, engine::Vec2Int cell);

// ---- players
bool HoldsSomething(IMapPlayer& player);
int HeldObjectId(IMapPlayer& player);
// Whether the player's last dropped object and its contents are this object id with these items.
bool LastDroppedEquals(IMapPlayer& player, const std::vector<std::string>& items, int objectId);
void RaisePersonJustUsed(IMapPlayer& player, std::optional<engine::Vec2Int> cell);

}  // namespace MapObjects
}  // namespace game
