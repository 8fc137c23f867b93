/*
 * Works in two halves: the filters reduce the objects under the pointer to one target, and the
 * gesture handlers turn a target into calls on the command handler. Most handlers run Prelude
 * first, then send a walk if one is needed, then the action; that order matters because the action
 * waits for the walk sent before it. Whether an action makes sense is looked up in the transition
 * rules by object id, with 0 as the actor for bare hands. The map reference is the only stored
 * state, and it serves the drag filter.
 */
#include "players/GestureController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "players/ICommandHandler.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/ObjectRawData.h"
#include "world/SortingOrderController.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

namespace game {

namespace {

// With the default rounding mode, halves go to the even number: 1.5 and 2.5 both give 2, 3.5 gives
// 4. Cells are therefore centred on whole coordinates.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

int SqrDistance(engine::Vec2Int a, engine::Vec2Int b) {
    const int dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float Length(engine::Vec2Int d) { return std::sqrt(float(d.x) * float(d.x) + float(d.y) * float(d.y)); }

// Null is never contained. FilterTap relies on this when there is no self player and its own
// object is null.
bool Contains(const std::vector<ObjectController*>& list, const ObjectController* obj) {
    return obj && std::find(list.begin(), list.end(), obj) != list.end();
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which non-ASCII bytes
    // become where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

ObjectController* Held() {
    auto* s = GestureController::self();
    return s ? s->heldObject() : nullptr;
}

// A missing self player, missing clothing or a null object all give -1, so callers can read any
// negative result as "not worn".
int WornSlot(const ObjectController* obj) {
    auto* s = GestureController::self();
    auto* clothing = s ? s->clothing() : nullptr;
    return clothing && obj ? clothing->FindIndex(obj) : -1;
}

}  // namespace

void GestureController::SetWorldMap(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }
WorldMap* GestureController::map() const { return m_map.get(); }

// ---- what the gestures read

PlayerController* GestureController::self() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

bool GestureController::isSelfBareHanded() {
    auto* s = self();
    // Carrying a player counts as full hands. Without a self player the answer is false, not true.
    return s && !s->heldObject() && !s->heldPlayer();
}

bool GestureController::IsNeighbor(engine::Vec2Int cell) {
    auto* s = self();
    // The squared distance is 0 on the cell itself, 1 beside it and 2 on a diagonal, so the limit
    // of 2 shuts diagonals out.
    return s && SqrDistance(s->GetGridPos(false), cell) < 2;
}

bool GestureController::IsInGrid(const ObjectController* obj, engine::Vec2Int cell) {
    return obj && obj->ownedByWorld() && CellOf(obj) == cell;
}

ObjectController* GestureController::FindClosest(const std::vector<ObjectController*>& objs, engine::Vec2 wdPos) {
    ObjectController* best = nullptr;
    float bestD = 0;
    for (auto* o : objs) {
        if (!o) continue;
        const float d = (o->gameObject().position().xy() - wdPos).SqrLength();
        if (!best || d < bestD) {
            best = o;
            bestD = d;
        }
    }
    return best;
}

bool GestureController::UseOnPersonExist(const ObjectController* obj) {
    if (!obj) return false;
    const auto& d = obj->rawData();
    return d.foodValue > 0 || d.clothing != EClothing::NotWearable || d.deadlyDistance > 0;
}

engine::Vec2Int GestureController::CellOf(const ObjectController* obj) { return CellOf(obj->gridWdPos()); }
engine::Vec2Int GestureController::CellOf(engine::Vec2 wdPos) {
    return {RoundHalfEven(wdPos.x), RoundHalfEven(wdPos.y)};
}

PlayerController* GestureController::PlayerOf(const ObjectController* obj) {
    if (!obj) return nullptr;
    auto* p = obj->gameObject().GetComponentInParent<PlayerController>();
    // The parent search also finds the player from other objects attached below them; comparing
    // with ownObject singles out the body.
    return p && p->ownObject() == obj ? p : nullptr;
}

// Also returns true when there is no self player, so after a false result the handlers use self()
// without a null check. Holding something immovable is tested first and ends the gesture without a
// landing.
bool GestureController::Prelude(ICommandHandler& cmdHandler) {
    auto* s = self();
    if (!s) return true;
    if (s->isHoldingMoveFrozenObj()) return true;
    if (s->isHeldByOther()) {
        cmdHandler.PlayerLand();
        return true;
    }
    return false;
}

void GestureController::Approach(engine::Vec2Int cell, ICommandHandler& cmdHandler) {
    auto* s = self();
    // No walk is sent only when the player stands still on the cell or beside it. From (4,5) a
    // target at (5,5) needs none, but (5,6) does. While walking, the current cell isn't where the
    // player will stop, so a new walk is sent even if the target is near.
    if (s && (s->isMoving() || !IsNeighbor(cell))) cmdHandler.PlayerMove(cell, ENeighbourGrid::All);
}

bool GestureController::RuleExists(int actor, int target) {
    auto* rules = TransitionManager::singleton();
    return rules && rules->GetTransFromSource(actor, target) != nullptr;
}

// ---- the filters

ObjectController* GestureController::FilterTapOnCandidates(engine::Vec2 wdPos,
                                                           const std::vector<ObjectController*>& objects) {
    return FilterTap(wdPos, objects, true);
}

// Tries candidates from most to least specific: persons, creatures if asked for, the object drawn
// on top, anything else in the tapped cell, the player's own body and finally a floor. Null
// entries in the list are dropped.
ObjectController* GestureController::FilterTap(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects,
                                               bool creatureFirst) {
    if (objects.empty()) return nullptr;
    auto* s = self();
    ObjectController* own = s ? s->ownObject() : nullptr;
    const engine::Vec2Int tapCell = CellOf(wdPos);
    std::vector<ObjectController*> floors, others;
    for (auto* o : objects)
        if (o) (o->isFloor() ? floors : others).push_back(o);

    if (!others.empty()) {
        std::vector<ObjectController*> persons;
        // A worn container counts as its wearer, so tapping one's own backpack means tapping
        // oneself. Only the list of persons sees this swap; the later steps still work on the
        // original objects.
        for (auto* o : others) {
            ObjectController* mapped = o;
            if (own && o->rawData().clothing != EClothing::NotWearable && o->isContainer() && WornSlot(o) >= 0)
                mapped = own;
            if (mapped->rawData().person) persons.push_back(mapped);
        }
        const bool ownAmongPersons = Contains(persons, own);
        auto* clothing = s ? s->clothing() : nullptr;
        // The own body beats other persons only when the clothing reports something containable.
        // Otherwise another person under the pointer wins, and the own body waits until the end of
        // this block.
        if (clothing && clothing->HasContainable() && ownAmongPersons) return own;
        for (auto* p : persons)
            if (p != own) return p;
        if (creatureFirst)
            for (auto* o : others)
                if (o->parentController()) return o;
        ObjectController* top = nullptr;
        int topOrder = 0;
        // Equal orders go to the later entry: with 3, 7, 7 the third object wins. An object
        // without a sorter counts as 0, and the first one is taken whatever its order, so negative
        // orders work too.
        for (auto* o : others) {
            auto* sorter = o->sortController();
            const int order = sorter ? sorter->order() : 0;
            if (!top || order >= topOrder) {
                top = o;
                topOrder = order;
            }
        }
        // A picture can reach over a cell its object doesn't stand in, so being on top isn't
        // enough: the object must also lie in the tapped cell.
        if (IsInGrid(top, tapCell)) return top;
        // Open doors are exempt from the cell test. They are recognised by both words appearing
        // anywhere in the description, in either order and any case. top can't be null here, as
        // others isn't empty.
        const std::string description = Lower(top->rawData().description);
        if (description.find("open") != std::string::npos && description.find("door") != std::string::npos) return top;
        for (auto* o : others)
            if (IsInGrid(o, tapCell)) return o;
        if (ownAmongPersons) return own;
    }
    for (auto* f : floors)
        if (IsInGrid(f, tapCell)) return f;
    return nullptr;
}

// Finds what the held object should be applied to. The order is: a dying player's held object, a
// creature, a map object with a matching rule, a person, and then whatever the cell holds.
ObjectController* GestureController::FilterDragToCandidates(engine::Vec2 wdPos,
                                                            const std::vector<ObjectController*>& objects,
                                                            bool dragDown) {
    auto* s = self();
    if (!s || s->heldPlayer()) return nullptr;
    ObjectController* held = s->heldObject();
    ObjectController* own = s->ownObject();
    std::vector<ObjectController*> persons;
    for (auto* o : objects)
        if (o && o->rawData().person) persons.push_back(o);
    // The one case that also works with empty hands, which then look up rules as actor 0. The
    // first dying player in the list decides: if no rule fits what they hold, the loop stops
    // without trying the next.
    for (auto* p : persons) {
        auto* player = PlayerOf(p);
        if (!player || player == s || !player->isDying()) continue;
        if (auto* theirs = player->heldObject(); theirs && RuleExists(held ? held->id() : 0, theirs->id()))
            return player->ownObject();
        break;
    }
    if (!held) return nullptr;
    for (auto* o : objects) {
        if (!o) continue;
        // The first creature picture decides alone. If the held object can't be applied to it, the
        // search goes on with the map, not with another creature.
        if (auto* creature = o->parentController()) {
            if (creature->CanApply(held)) return o;
            break;
        }
    }
    const engine::Vec2Int cell = CellOf(wdPos);
    auto* map = m_map.get();
    ObjectController* m = map ? map->GetObject(cell.x, cell.y) : nullptr;
    // A drag down onto an empty cell has no target object, even if a person or a floor is there,
    // which leaves the cell itself as the goal.
    if (dragDown && !m) return nullptr;
    // A rule puts the map object ahead of persons, but only if it was also under the pointer. The
    // fallback further down needs neither.
    if (m && Contains(objects, m) && RuleExists(held->id(), m->id())) return m;
    if (UseOnPersonExist(held)) {
        std::vector<ObjectController*> targets;
        // A weapon leaves out the player's own body, so one can't aim at oneself; food and
        // clothing keep it, since one may eat or dress.
        const bool deadly = held->rawData().deadlyDistance > 0;
        for (auto* p : persons)
            if (!(deadly && p == own)) targets.push_back(p);
        if (auto* closest = FindClosest(targets, wdPos)) return closest;
    }
    if (m) return m;
    return map ? map->GetFloor(cell.x, cell.y) : nullptr;
}

ObjectController* GestureController::FilterDragUpCandidates(engine::Vec2 wdPos,
                                                            const std::vector<ObjectController*>& objects) {
    if (objects.empty()) return nullptr;
    // Empty hands look at worn pieces first, so a drag up over the own body takes clothing before
    // anything lying behind it. With full hands this step is skipped.
    if (isSelfBareHanded()) {
        std::vector<ObjectController*> worn;
        for (auto* o : objects)
            if (WornSlot(o) >= 0) worn.push_back(o);
        if (auto* closest = FindClosest(worn, wdPos)) return closest;
    }
    const engine::Vec2Int cell = CellOf(wdPos);
    for (auto* o : objects) {
        // IsInGrid has to come first: it rejects null entries before isFloor is called on them.
        if (!IsInGrid(o, cell) || o->isFloor()) continue;
        // Fixed objects can't be lifted and are passed over, except containers, which DragUp uses
        // in place.
        if (o->rawData().permanent && !o->isContainer()) continue;
        return o;
    }
    return nullptr;
}

// ---- the gestures

void GestureController::TapSelf(ICommandHandler& cmdHandler, engine::Vec2 wdPos) {
    if (Prelude(cmdHandler)) return;
    auto* s = self();
    auto* clothing = s->clothing();
    if (!clothing) return;
    int slot = -1;
    float best = 0;
    // Picks the worn container nearest to the tap. A negative slot marks that none was found yet,
    // so the first one is taken whatever its distance; if none is worn, the tap does nothing.
    clothing->ForeachWearable([&](ObjectController* piece, int index) {
        if (!piece->isContainer()) return true;
        const float d = (piece->gameObject().position().xy() - wdPos).SqrLength();
        if (slot < 0 || d < best) {
            slot = index;
            best = d;
        }
        return true;
    });
    if (slot < 0) return;
    if (s->heldObject())
        cmdHandler.PlayerSelf(slot);
    else
        cmdHandler.PlayerSRmv(slot);
}

void GestureController::TapOn(PlayerController* other, ICommandHandler& cmdHandler) {
    if (!other || Prelude(cmdHandler)) return;
    auto* s = self();
    const engine::Vec2Int c = other->GetGridPos(false);
    Approach(c, cmdHandler);
    // The walk above is sent in any case; picking up needs empty hands and both ages. At exactly
    // 13 one is still too young to lift, and a child of exactly 5 is already too old.
    if (!s->heldObject() && s->age() > 13 && other->age() < 5) cmdHandler.PlayerBaby(other, c);
}

void GestureController::TapOn(ObjectController* thing, ICommandHandler& cmdHandler) {
    if (!thing || Prelude(cmdHandler)) return;
    auto* s = self();
    const bool holding = s->heldObject() != nullptr;
    const engine::Vec2Int c = CellOf(thing);
    // Floors and carried players leave nothing to do but walk, here onto the cell itself (None),
    // not next to it.
    if (thing->isFloor() || s->heldPlayer()) {
        cmdHandler.PlayerMove(c, ENeighbourGrid::None);
        return;
    }
    // The creature's own grid position is used for the walk, not the cell of the tapped picture.
    // With something in hand the tap is ignored; feeding goes through a drag.
    if (auto* creature = thing->parentController()) {
        if (holding) return;
        Approach(creature->GetGridPos(false), cmdHandler);
        cmdHandler.PlayerUsePet(creature);
        return;
    }
    if (thing->isContainer()) {
        Approach(c, cmdHandler);
        auto* container = thing->container();
        const bool hasAnything = container && container->hasAnything();
        // An empty container is used as an object, even with something in hand. Once it has
        // contents, empty hands take something out and full hands drop into it.
        if (!hasAnything)
            cmdHandler.PlayerUse(thing, c);
        else if (!holding)
            cmdHandler.PlayerRemv(container, c);
        else
            cmdHandler.PlayerDrop(c, -1);
        return;
    }
    const bool permanent = thing->rawData().permanent;
    if (!holding) {
        // A fixed object is used with empty hands only if a rule exists for actor 0 or -2;
        // otherwise the tap becomes a plain walk to its cell.
        if (permanent && !RuleExists(0, thing->id()) && !RuleExists(-2, thing->id())) {
            cmdHandler.PlayerMove(c, ENeighbourGrid::None);
            return;
        }
        Approach(c, cmdHandler);
        cmdHandler.PlayerUse(thing, c);
        return;
    }
    // The held object plays no part in this test, because a tap drops it and doesn't apply it.
    // Applying it to the target is what a drag does.
    if (permanent && !RuleExists(0, thing->id())) {
        cmdHandler.PlayerMove(c, ENeighbourGrid::None);
        return;
    }
    Approach(c, cmdHandler);
    cmdHandler.PlayerDrop(c, -1);
}

void GestureController::TapOn(engine::Vec2Int grid, ICommandHandler& cmdHandler) {
    if (Prelude(cmdHandler)) return;
    cmdHandler.PlayerMove(grid, ENeighbourGrid::None);
}

void GestureController::DragSelf(ICommandHandler& cmdHandler) {
    if (Prelude(cmdHandler)) return;
    if (self()->heldObject()) cmdHandler.PlayerSelf(-1);
}

void GestureController::DragTo(PlayerController* other, ICommandHandler& cmdHandler) {
    if (!other || Prelude(cmdHandler)) return;
    auto* s = self();
    const engine::Vec2Int c = other->GetGridPos(false);
    auto* held = s->heldObject();
    const int d = held ? held->rawData().deadlyDistance : 0;
    // A weapon works from its own range instead of from the next cell. With deadlyDistance 4, a
    // target 3 across and 2 up is about 3.6 away and needs no walk; 4 across and 1 up is about 4.1
    // and does.
    if (d > 0) {
        if (Length(s->GetGridPos(false) - c) > float(d)) cmdHandler.PlayerMove(c, ENeighbourGrid::All);
        cmdHandler.PlayerKill(other, c);
        return;
    }
    Approach(c, cmdHandler);
    cmdHandler.PlayerGive(other, c);
}

void GestureController::DragTo(ObjectController* thing, ICommandHandler& cmdHandler) {
    if (!thing || Prelude(cmdHandler)) return;
    auto* s = self();
    auto* held = s->heldObject();
    if (!held) return;
    const engine::Vec2Int c = CellOf(thing);
    const engine::Vec2Int here = s->GetGridPos(false);
    const bool side = thing->rawData().sideAccess;
    bool walk;
    // Without side access the held object's reach comes first: with useDistance 3, a target 2
    // cells away is used from the spot, even while walking. Beyond that reach the same test as in
    // Approach applies.
    if (side)
        walk = here.y != c.y || here.x == c.x;
    else
        walk = Length(here - c) > float(held->rawData().useDistance) && (s->isMoving() || !IsNeighbor(c));
    if (walk) cmdHandler.PlayerMove(c, side ? ENeighbourGrid::Side : ENeighbourGrid::All);
    cmdHandler.PlayerUse(thing, c);
}

void GestureController::DragTo(engine::Vec2Int grid, ICommandHandler& cmdHandler) {
    if (Prelude(cmdHandler)) return;
    cmdHandler.PlayerMove(grid, ENeighbourGrid::None);
}

void GestureController::DragTo(ObjectController*, ControlledObjectController* petController,
                               ICommandHandler& cmdHandler) {
    // Prelude isn't used here. The food check comes first, so a carried player without food in
    // hand stays in the arms instead of landing.
    auto* s = self();
    if (!s || !petController) return;
    auto* held = s->heldObject();
    if (!held || held->rawData().foodValue < 1) return;
    if (s->isHeldByOther()) {
        cmdHandler.PlayerLand();
        return;
    }
    Approach(petController->GetGridPos(false), cmdHandler);
    cmdHandler.PlayerFeedPet(petController);
}

void GestureController::DragUp(ObjectController* thing, ICommandHandler& cmdHandler) {
    if (!thing || Prelude(cmdHandler)) return;
    if (self()->heldObject()) return;
    // Something not lying on the map can still be a piece the player wears, which is taken off by
    // its slot. Anything else off the map is left alone.
    if (!thing->ownedByWorld()) {
        const int slot = WornSlot(thing);
        if (slot >= 0) cmdHandler.PlayerSelf(slot);
        return;
    }
    const engine::Vec2Int c = CellOf(thing);
    Approach(c, cmdHandler);
    // Dragging up uses the container itself, where a tap with empty hands would take out its
    // contents. A fixed object that isn't a container gets the walk but no command.
    if (thing->isContainer())
        cmdHandler.PlayerUse(thing, c);
    else if (!thing->rawData().permanent)
        cmdHandler.PlayerRemv(nullptr, c);
}

// Does without Prelude because putting an immovable load down must stay possible. Such a load
// allows no walk, so it can go only to the player's own cell or one beside it.
void GestureController::DragDown(engine::Vec2Int grid, ICommandHandler& cmdHandler) {
    auto* s = self();
    if (!s) return;
    if (s->isHeldByOther()) {
        cmdHandler.PlayerLand();
        return;
    }
    if (s->isHoldingMoveFrozenObj()) {
        if (IsNeighbor(grid)) DropChoice(grid, cmdHandler);
        return;
    }
    Approach(grid, cmdHandler);
    if (s->heldPlayer()) {
        cmdHandler.PlayerDrop(grid, -1);
        return;
    }
    if (s->heldObject()) DropChoice(grid, cmdHandler);
}

void GestureController::DropChoice(engine::Vec2Int grid, ICommandHandler& cmdHandler) {
    auto* held = Held();
    if (!held) return;
    auto* rules = TransitionManager::singleton();
    // A ground rule is followed only for things without food value: an object with foodValue 3 is
    // laid down even if such a rule exists. Missing rules also lead to a plain drop.
    if (held->rawData().foodValue == 0 && rules && rules->UseOnBareGroundExist(held->id()))
        cmdHandler.PlayerUse(nullptr, grid);
    else
        cmdHandler.PlayerDrop(grid, -1);
}

}  // namespace game
