/*
 * Turns taps and swipes into direct calls on the self player, its clothing and the map. The
 * filters pick one object from the candidates offered, and the tap and drag methods act on it; a
 * tap on a cell is passed on as a move command, which walks the player along a path from the map.
 * A missing player, map or clothing controller makes the step that needs it do nothing. An object
 * that goes from the hand to the ground, or from the body to the hand, is created anew from its
 * id.
 */
#include "tutorial/engine/TestInputHandlers.h"

#include "engine/Engine.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ClothingController.h"
#include "world/ContainedInfo.h"
#include "world/ContainerController.h"
#include "world/ObjectController.h"
#include "world/ObjectRawData.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

PlayerController* Self() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

WorldMap* SceneMap() { return engine::Engine::Current().FindObjectOfType<WorldMap>(true); }

// The flag is true only while the object's highlight id is 0, so tapping an object that is already
// highlighted asks for the opposite.
void ToggleHighlight(ObjectController* obj) {
    if (!obj) return;
    if (auto* viewer = engine::Engine::Current().FindObjectOfType<WorldViewer>(true))
        viewer->SetHighlightedObject(obj, obj->highlightId() == 0);
}

// A held player counts as well: with a baby in the arms nothing can be taken off or out of a
// container.
bool EmptyHanded(const PlayerController& self) { return !self.heldObject() && !self.heldPlayer(); }

// The slot of a garment the self player wears, or -1.
int WornSlot(const PlayerController& self, const ObjectController* obj) {
    auto* clothing = self.clothing();
    return clothing && obj ? clothing->FindIndex(obj) : -1;
}

}  // namespace

void TestCommandHandler::PlayerMove(engine::Vec2Int destGrid, ENeighbourGrid neighbor) {
    auto* self = Self();
    auto* map = SceneMap();
    if (!self || !map) return;
    auto path = map->CalculatePath(*self, destGrid, neighbor);
    if (path) self->SetPathToDest(std::move(*path));
}

ObjectController* TestGestureHandler::FilterTapOnCandidates(engine::Vec2, const std::vector<ObjectController*>& objects) {
    return objects.empty() ? nullptr : objects.front();
}

ObjectController* TestGestureHandler::FilterDragToCandidates(engine::Vec2, const std::vector<ObjectController*>& objects,
                                                             bool) {
    return objects.empty() ? nullptr : objects.front();
}

// With no garment among the candidates the worn list stays empty and FindClosest returns null, so
// there is nothing to drag.
ObjectController* TestGestureHandler::FilterDragUpCandidates(engine::Vec2 wdPos,
                                                             const std::vector<ObjectController*>& objects) {
    auto* self = Self();
    if (objects.empty() || !self || !EmptyHanded(*self)) return nullptr;
    std::vector<ObjectController*> worn;
    for (auto* o : objects)
        if (WornSlot(*self, o) >= 0) worn.push_back(o);
    return FindClosest(worn, wdPos);
}

// The highlight toggles even with an empty hand; DragSelf then changes clothes only if a wearable
// object is held.
void TestGestureHandler::TapSelf(ICommandHandler& cmdHandler, engine::Vec2) {
    if (auto* self = Self()) ToggleHighlight(self->ownObject());
    DragSelf(cmdHandler);
}

// With slot 2 empty a shoe gets 2; with it filled, 3, even if 3 is taken too. The fallback 0 is
// also the hat's slot, so callers must sort out NotWearable first, as DragSelf does.
int TestGestureHandler::ClothingSlotFor(EClothing kind, bool frontShoeWorn) {
    switch (kind) {
        case EClothing::Hat: return 0;
        case EClothing::Tunic: return 1;
        case EClothing::Shoe: return frontShoeWorn ? 3 : 2;
        case EClothing::Bottom: return 4;
        case EClothing::Backpack: return 5;
        case EClothing::Belt: return 6;
        default: return 0;
    }
}

void TestGestureHandler::DragSelf(ICommandHandler&) {
    auto* self = Self();
    ObjectController* held = self ? self->heldObject() : nullptr;
    auto* clothing = self ? self->clothing() : nullptr;
    if (!held || !clothing || held->rawData().clothing == EClothing::NotWearable) return;
    const int slot = ClothingSlotFor(held->rawData().clothing, clothing->GetWearable(2) != nullptr);
    // The id is read and the garment put on before the hand is emptied, because the held instance
    // can't be relied on after the drop.
    const ContainedInfo garment{held->id(), {}};
    clothing->ChangeClothing(slot, &garment);
    self->DropHeldObject();
}

void TestGestureHandler::TapOn(ObjectController* thing, ICommandHandler&) {
    auto* self = Self();
    if (!thing || !self) return;
    ToggleHighlight(thing);
    // A container takes the held object only when something is held. With an empty hand the
    // container itself is picked up below.
    if (self->heldObject() && thing->isContainer()) {
        if (auto* c = thing->container()) self->PutHeldToContainer(c, false);
        return;
    }
    // Anything else comes into the hand; what the hand held is released first (recycled, as a drop onto
    // oneself does), so it is never left hanging in the hand.
    if (self->heldObject()) self->DropHeldObject();
    self->SetHeldObject(thing, true);
}

void TestGestureHandler::TapOn(engine::Vec2Int grid, ICommandHandler& cmdHandler) {
    cmdHandler.PlayerMove(grid, ENeighbourGrid::None);
}

void TestGestureHandler::DragUp(ObjectController* thing, ICommandHandler&) {
    auto* self = Self();
    if (!thing || !self) return;
    if (thing->isContainer()) {
        auto* c = thing->container();
        if (!c) return;
        // Unlike a tap, this asks MayContain first, so an unsuitable object stays in the hand.
        // Holding only a player matches neither branch, and nothing happens.
        if (ObjectController* held = self->heldObject()) {
            if (c->MayContain(held)) self->PutHeldToContainer(c, true);
        } else if (EmptyHanded(*self)) {
            if (ObjectController* popped = c->PopBack()) self->SetHeldObject(popped, true);
        }
        return;
    }
    const int slot = WornSlot(*self, thing);
    auto* map = SceneMap();
    // The map is checked before the slot is cleared, since the garment for the hand has to be
    // created through it.
    if (slot < 0 || !EmptyHanded(*self) || !map) return;
    const int id = thing->id();
    self->clothing()->ChangeClothing(slot, nullptr);
    if (ObjectController* taken = map->CreateNewObject(id)) self->SetHeldObject(taken, false);
}

void TestGestureHandler::DragDown(engine::Vec2Int grid, ICommandHandler&) {
    auto* self = Self();
    auto* map = SceneMap();
    ObjectController* held = self ? self->heldObject() : nullptr;
    if (!held || !map) return;
    // Id and position are copied while the held object still exists. The replacement starts where
    // the hand was and is then snapped to the target cell.
    const int id = held->id();
    const engine::Vec3 from = held->gameObject().position();
    self->DropHeldObject();
    ObjectController* dropped = map->CreateNewObject(id);
    if (!dropped) return;
    dropped->gameObject().SetParent(map->mapNode(), true);
    dropped->gameObject().SetPosition(from);
    dropped->SnapToGridPosition(float(grid.x), float(grid.y));
}

ObjectController* TestGestureHandler::FindClosest(const std::vector<ObjectController*>& objs, engine::Vec2 wdPos) {
    ObjectController* best = nullptr;
    float bestDist = 0;
    for (auto* o : objs) {
        if (!o) continue;
        const engine::Vec2 d = o->gameObject().position().xy() - wdPos;
        const float dist = d.x * d.x + d.y * d.y;
        // The first non-null object is taken whatever bestDist holds. An offset of (3, 4) gives 25
        // and loses to (0, 4.5) with 20.25; no square root is needed to compare.
        if (!best || dist < bestDist) {
            best = o;
            bestDist = dist;
        }
    }
    return best;
}

}  // namespace game
