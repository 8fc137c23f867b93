/*
 * Plain functions that hold no state of their own: each one passes a request on to an object
 * instance, a player, or the object or transition manager. The managers are looked up through
 * their singletons at the moment of each call, and when one is absent the function gives a neutral
 * answer (null, empty, zero or the id unchanged) instead of failing. The container functions first
 * turn the items' text form into a ContainedInfo tree rooted at the container's own id, then
 * compare that tree or build contents from it.
 */
#include "world/WorldMapObjects.h"

#include <string>

#include "core/CultureManager.h"
#include "engine/Log.h"
#include "world/ContainedInfo.h"
#include "world/ContainerController.h"
#include "world/IPlayerLookup.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

namespace game::MapObjects {

namespace {

// The root of the tree is the container itself, with the parsed items below it, so both sides of a
// comparison are described from the container down.
ContainedInfo ItemsTree(int objectId, const std::vector<std::string>& items) {
    ContainedInfo tree{objectId, {}};
    ContainerUtils::ParseString(items, tree, ":");
    return tree;
}

float F(int v) { return static_cast<float>(v); }

}  // namespace

int Id(const ObjectController& obj) { return obj.id(); }

ObjectController* Create(int objectId, WorldMap* map) {
    // Zero means an empty cell, so it returns before the manager is looked up and does not log an
    // error.
    if (objectId == 0) return nullptr;
    auto* mgr = ObjectManager::singleton();
    if (!mgr) {
        engine::LogError("WorldMap found no ObjectManager: object " + std::to_string(objectId) + " is not made.");
        return nullptr;
    }
    return mgr->CreateNewObject(objectId, map, true);
}

void Recycle(ObjectController& obj) {
    // Without a manager the object is left as it is; it is not destroyed here.
    if (auto* mgr = ObjectManager::singleton()) mgr->RecycleObject(&obj);
}

engine::GameObject* ParentOf(const ObjectController& obj) { return obj.gameObject().parent(); }

void AttachTo(ObjectController& obj, engine::GameObject& mapNode) { obj.gameObject().SetParent(&mapNode, false); }

void Detach(ObjectController& obj) { obj.gameObject().SetParent(nullptr, true); }

void SetGridPosition(ObjectController& obj, engine::Vec2Int cell) { obj.SetGridPosition(F(cell.x), F(cell.y)); }

// The first pair is where the slide begins and the second where it ends; the speed is set once
// both are known.
void SlideFrom(ObjectController& obj, engine::Vec2Int from, engine::Vec2Int to, float speed) {
    obj.SetGridPosition(F(from.x), F(from.y), F(to.x), F(to.y));
    obj.SetMoveSpeed(speed);
}

void StepOnFloor(ObjectController& obj, ObjectController* floor) { obj.StepOnFloor(floor); }

void SyncStateFrom(ObjectController& obj, const ObjectController& source) { obj.SyncStateFrom(source); }

bool Flip(const ObjectController& obj) { return obj.visualFlipped(); }

void SetFlip(ObjectController& obj, bool flip) { obj.SetVisualFlipped(flip); }

// Position and flip come from what the dropper recorded at the drop. The animation type follows
// the person: moving if the person is moving now, held otherwise, also when the player has no
// person object.
void PlaceDropped(ObjectController& obj, IMapPlayer& dropper, engine::Vec2Int cell) {
    const IMapPlayer::LastDrop drop = dropper.lastDrop();
    obj.gameObject().SetPosition(drop.position);
    obj.SetVisualFlipped(drop.flipped);
    ObjectController* person = dropper.personObject();
    obj.SetAnimationType(person && person->currentAnimType() == EAnimType::moving ? EAnimType::moving
                                                                                   : EAnimType::held);
    // Settling comes last, since it has to start from the drop position and animation type set
    // above.
    obj.SnapToGridPosition(F(cell.x), F(cell.y));
}

bool BlocksWalking(const ObjectController& obj) { return obj.rawData().blocksWalking; }

// The two radii are written only when the result is true; for an object that is not wide the
// caller's variables keep their values.
bool WideRadii(const ObjectController& obj, int& left, int& right) {
    const ObjectRawData& d = obj.rawData();
    if (!d.wide) return false;
    left = d.leftBlockingRadius;
    right = d.rightBlockingRadius;
    return true;
}

std::string TranslatedName(int objectId, WorldMap*) {
    // The name comes from the definition of the id's kind, without making an instance: a used or variant id
    // (a picked bush) is named after its kind.
    if (objectId <= 0) return {};
    auto* mgr = ObjectManager::singleton();
    // The -1 stands for a missing manager, so a positive original id on the next line also proves
    // that the manager can be dereferenced.
    const int original = mgr ? mgr->GetOriginalObjectId(objectId) : -1;
    const ObjectRawData* data = original > 0 ? mgr->GetPrototypeRawData(original) : nullptr;
    if (!data) return {};
    // The trimmed description is the key of the translation, so comments in a description do not
    // reach the lookup or the player.
    return Tr::objects(ObjectManager::TrimComments(data->description));
}

// Ids of zero and below pass through, and without a manager each id counts as its own kind: 50
// then gives 50, not an error value.
int OriginalId(int objectId) {
    if (objectId <= 0) return objectId;
    auto* mgr = ObjectManager::singleton();
    return mgr ? mgr->GetOriginalObjectId(objectId) : objectId;
}

int ActorOfProduct(int heldId, int newTargetId) {
    auto* tm = TransitionManager::singleton();
    const TransitionData* rule = tm ? tm->GetTransFromProduct(heldId, newTargetId) : nullptr;
    return rule ? rule->oriActor : 0;
}

// Both tests are needed: the other container functions work through container(), which may be
// null.
bool IsContainer(const ObjectController& obj) { return obj.isContainer() && obj.container(); }

// An object without a container counts as equal, so a caller looking for differences finds nothing
// to refresh.
bool ContentsEqual(const ObjectController& obj, const std::vector<std::string>& items) {
    auto* c = obj.container();
    return !c || c->IsSame(ItemsTree(obj.id(), items));
}

void RefillContainer(ObjectController& obj, const std::vector<std::string>& items, WorldMap* map) {
    auto* c = obj.container();
    if (!c) return;
    // The new contents are read completely before the old ones are cleared; the refill replaces
    // everything and does not merge.
    const ContainedInfo tree = ItemsTree(obj.id(), items);
    c->Clear();
    c->CreateFrom(tree, map);
}

void RaiseAboutToDecay(ObjectController& obj, engine::Vec2Int cell) { obj.AboutToDecay(cell); }
void RaiseJustCreated(ObjectController& obj, engine::Vec2Int cell) { obj.JustCreated(cell); }
void RaiseJustUsed(ObjectController& obj, engine::Vec2Int cell) { obj.JustUsed(cell); }

bool HoldsSomething(IMapPlayer& player) { return player.holdingId() != 0; }

int HeldObjectId(IMapPlayer& player) { return player.holdingId(); }

bool LastDroppedEquals(IMapPlayer& player, const std::vector<std::string>& items, int objectId) {
    const IMapPlayer::LastDrop drop = player.lastDrop();
    // A player with no recorded drop matches nothing, not even an empty item list.
    if (!drop.info) return false;
    const ContainedInfo tree = ItemsTree(objectId, items);
    return ContainerUtils::IsSame(drop.info, &tree);
}

void RaisePersonJustUsed(IMapPlayer& player, std::optional<engine::Vec2Int> cell) {
    ObjectController* person = player.personObject();
    if (!person) return;
    if (cell)
        person->JustUsed(*cell);
    else
        person->JustUsed();
}

}  // namespace game::MapObjects
