/*
 * Keeps one worn object per slot and swaps it when the clothing list asks for a different one.
 * ChangeClothing compares the wanted tree with the slot, removes the old piece through Remove,
 * builds the new one with CreatePiece and attaches it with Wear. The wearer's animation events and
 * age are passed on to the worn pieces, and LateUpdate sets their draw order from the body parts.
 * Slot numbers are shared by all of this: 0 hat, 1 tunic, 2 front shoe, 3 back shoe, 4 bottom, 5
 * backpack, 6 belt.
 */
#include "world/ClothingController.h"

#include "engine/Graphics.h"
#include "engine/Log.h"
#include "world/ContainerController.h"
#include "world/IObjectMap.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectPartController.h"
#include "world/SortingOrderController.h"

namespace game {

void ClothingController::Awake() {
    m_object = engine::Ref<ObjectController>(GetComponent<ObjectController>());
    if (auto* o = m_object.get())
        m_animSub = o->animEvent().Subscribe([this](EAnimType t) {
            // Pieces know two states here: anything the wearer does other than moving shows them
            // as held.
            const EAnimType pieceType = t == EAnimType::moving ? EAnimType::moving : EAnimType::held;
            ForeachWearable([pieceType](ObjectController* piece, int) {
                piece->SetAnimationType(pieceType);
                return true;
            });
        });
}

void ClothingController::OnDestroy() { m_animSub.Reset(); }

IObjectMap* ClothingController::worldMap() const {
    auto* o = m_object.get();
    return o ? o->worldMap() : nullptr;
}

// An index outside 0 to 6 ends up at the belt instead of failing, so public methods taking an
// index check it first.
engine::Ref<ObjectController>& ClothingController::Slot(int index) {
    switch (index) {
        case 0: return m_hat;
        case 1: return m_tunic;
        case 2: return m_frontShoe;
        case 3: return m_backShoe;
        case 4: return m_bottom;
        case 5: return m_backpack;
        default: return m_belt;
    }
}

const engine::Ref<ObjectController>& ClothingController::Slot(int index) const {
    return const_cast<ClothingController*>(this)->Slot(index);
}

// On a body drawn at order 10 the bottom gets 11, the tunic 12, the belt 13 and the backpack 14.
// The hat's 1000 lifts it far above its head part.
int ClothingController::SlotOrderOffset(int index) {
    static constexpr int kOffsets[maxNumPieces] = {1000, 2, 1, 1, 1, 4, 3};
    return index >= 0 && index < maxNumPieces ? kOffsets[index] : 0;
}

// Tunic, bottom, backpack and belt all hang on the body. The answer may be null, in which case
// Wear falls back to the wearer's visual root.
ObjectPartController* ClothingController::BodyPartFor(int index) const {
    auto* o = m_object.get();
    if (!o) return nullptr;
    switch (index) {
        case 0: return o->currentHead();
        case 2: return o->currentFrontFoot();
        case 3: return o->currentBackFoot();
        default: return o->currentBody();
    }
}

// Prefers the wearer's map as the source of the object and turns to the ObjectManager when there
// is none. Returns null when neither yields an object, which the caller must handle.
ObjectController* ClothingController::CreatePiece(const ContainedInfo& tree, EAnimType startType) {
    IObjectMap* map = worldMap();
    ObjectController* piece = nullptr;
    if (map) piece = map->CreateNewObject(tree.objectId);
    else if (auto* mgr = ObjectManager::singleton()) piece = mgr->CreateNewObject(tree.objectId, nullptr, true);
    if (!piece) return nullptr;
    if (!tree.contained.empty() && piece->isContainer())
        if (auto* c = piece->container()) c->CreateFrom(tree, map);
    piece->SetAnimationType(startType);
    // The look is read at creation, so changing it later with SetPremiumLook affects only pieces
    // created afterwards.
    piece->SetPremiumLook(m_premiumLook);
    return piece;
}

void ClothingController::Wear(ObjectController* piece, ObjectPartController* part) {
    auto* o = m_object.get();
    engine::GameObject* parent = part ? &part->gameObject() : (o ? o->visualRoot() : nullptr);
    // The piece becomes a child of the body part and so follows its movement; the rotation and
    // position set below are relative to that part.
    piece->gameObject().SetParent(parent, false);
    piece->gameObject().SetLocalRotation(0);
    const engine::Vec2 off = piece->clothingOffset();
    piece->gameObject().SetLocalPosition({off.x, off.y, 0});
    // A piece put on in mid-walk starts moving at once, without waiting for the wearer's next
    // animation event.
    piece->SetAnimationType(o && o->currentAnimType() == EAnimType::moving ? EAnimType::moving : EAnimType::held);
    piece->WearMode(true);
}

// Works on an empty slot too. The slot and its remembered sorting controller are cleared before
// the piece is recycled, so neither can still lead to an object that has gone back to the manager.
void ClothingController::Remove(int index) {
    auto& slot = Slot(index);
    ObjectController* piece = slot.get();
    slot.reset();
    m_pieceSorts[static_cast<size_t>(index)].reset();
    if (!piece) return;
    piece->WearMode(false);
    if (auto* mgr = ObjectManager::singleton()) mgr->RecycleObject(piece);
    else engine::GameObject::Destroy(&piece->gameObject());
}

// Brings one slot to the wanted tree and tells what happened. A null tree or id 0 means an empty
// slot. For example, id 601 on an empty slot gives kCreated, the same plain piece again gives
// kUnchanged, id 712 then gives kReplaced, and id 0 gives kRemoved.
int ClothingController::ChangeClothing(int index, const ContainedInfo* tree) {
    if (index < 0 || index >= maxNumPieces) {
        engine::LogError("Unrecognized clothing index " + std::to_string(index));
        return kUnchanged;
    }
    ObjectPartController* part = BodyPartFor(index);
    auto& slot = Slot(index);
    ObjectController* current = slot.get();
    const bool empty = !tree || tree->objectId == 0;
    int result;
    ObjectController* created = nullptr;
    if (!current) {
        if (empty) return kUnchanged;
        created = CreatePiece(*tree, EAnimType::held);
        if (!created) {
            engine::LogError("Cannot create new object");
            return kUnchanged;
        }
        result = kCreated;
    } else {
        if (empty) {
            current->SetCurrentAge(0);
            Remove(index);
            return kRemoved;
        }
        if (current->id() == tree->objectId) {
            if (!current->isContainer()) return kUnchanged;
            auto* c = current->container();
            // A container with the same id still counts as changed when its contents differ; the
            // whole piece is then rebuilt, not just its contents.
            if (c && c->IsSame(*tree)) return kUnchanged;
        }
        // Read before Remove, since the old piece is handed back there.
        const EAnimType type = current->currentAnimType();
        current->SetCurrentAge(0);
        Remove(index);
        created = CreatePiece(*tree, type);
        if (!created) {
            engine::LogError("Cannot create new object");
            // The old piece is already gone at this point, so the caller is told of a removal even
            // though a replacement was asked for.
            return kRemoved;
        }
        result = kReplaced;
    }
    // A piece is created without knowing the wearer's age, so the stored one is applied here.
    created->SetCurrentAge(m_age);
    Wear(created, part);
    slot = engine::Ref<ObjectController>(created);
    m_pieceSorts[static_cast<size_t>(index)].reset();
    return result;
}

// The age is also kept for pieces put on later.
void ClothingController::SetCurrentAge(float age) {
    m_age = age;
    ForeachWearable([age](ObjectController* piece, int) {
        piece->SetCurrentAge(age);
        return true;
    });
}

void ClothingController::Clear() {
    for (int index : {0, 1, 2, 3, 4, 6, 5}) Remove(index);
}

ObjectController* ClothingController::GetWearable(int index) const {
    if (index < 0 || index >= maxNumPieces) return nullptr;
    return Slot(index).get();
}

// The back flag matters only for shoes, the one kind that fills two slots.
ObjectController* ClothingController::GetWearable(EClothing kind, bool back) const {
    switch (kind) {
        case EClothing::Shoe: return back ? m_backShoe.get() : m_frontShoe.get();
        case EClothing::Tunic: return m_tunic.get();
        case EClothing::Hat: return m_hat.get();
        case EClothing::Bottom: return m_bottom.get();
        case EClothing::Backpack: return m_backpack.get();
        case EClothing::Belt: return m_belt.get();
        default: return nullptr;
    }
}

bool ClothingController::HasWearable(EClothing kind) const {
    if (kind == EClothing::Shoe) return m_frontShoe || m_backShoe;
    return GetWearable(kind, false) != nullptr;
}

int ClothingController::FindIndex(const ObjectController* piece) const {
    // Without this check a null piece would match the first empty slot.
    if (!piece) return -1;
    for (int index : {0, 1, 2, 3, 4, 5, 6})
        if (Slot(index).get() == piece) return index;
    return -1;
}

// Visits the filled slots in slot order until fn returns false.
void ClothingController::ForeachWearable(const std::function<bool(ObjectController*, int)>& fn) const {
    for (int i = 0; i < maxNumPieces; ++i)
        if (auto* p = Slot(i).get())
            if (!fn(p, i)) return;
}

bool ClothingController::HasContainable() const {
    bool found = false;
    ForeachWearable([&](ObjectController* p, int) {
        if (p->rawData().numSlots > 0) found = true;
        return !found;
    });
    return found;
}

// Climbs from start to the node just below stop and returns the part on it, or null if that node
// has none. With no stop, or one that is not above start, the climb ends at the topmost node.
ObjectPartController* ClothingController::FindDirectChild(ObjectPartController* start, ObjectPartController* stop) {
    if (!start) return nullptr;
    engine::GameObject* node = &start->gameObject();
    engine::GameObject* stopNode = stop ? &stop->gameObject() : nullptr;
    while (node->parent() && node->parent() != stopNode) node = node->parent();
    return node->GetComponent<ObjectPartController>();
}

// Only for slots 0, 2 and 3, which use entries 0, 1 and 2 of m_hangingParts; another index would
// share an entry or run past the array. The remembered part counts only while its node is still
// the piece's parent, so a piece hung elsewhere is looked up again.
ObjectPartController* ClothingController::HangingPart(int index, ObjectController& piece) {
    engine::GameObject* parent = piece.gameObject().parent();
    if (!parent) return nullptr;
    // A part found stays its node's first (components are added after it), until it is destroyed.
    auto& known = m_hangingParts[index == 0 ? 0u : static_cast<size_t>(index) - 1];
    if (auto* part = known.get(); part && part->gameObjectPtr() == parent) return part;
    auto* part = parent->GetComponent<ObjectPartController>();
    known = engine::Ref<ObjectPartController>(part);
    return part;
}

SortingOrderController* ClothingController::PieceSort(int index, ObjectController& piece) {
    auto& known = m_pieceSorts[static_cast<size_t>(index)];
    if (auto* sort = known.get()) return sort;
    auto* sort = piece.sortController();
    known = engine::Ref<SortingOrderController>(sort);
    return sort;
}

// Recomputes each piece's order from its body part's present one, so the clothing follows when the
// parts change order. A front shoe on a foot drawn at 7 gets 8.
void ClothingController::LateUpdate() {
    auto* o = m_object.get();
    if (!o) return;
    for (int index = 0; index < maxNumPieces; ++index) {
        ObjectController* piece = Slot(index).get();
        if (!piece) continue;
        auto* sort = PieceSort(index, *piece);
        if (!sort) continue;
        ObjectPartController* part = HangsOnItsPart(index) ? HangingPart(index, *piece) : o->currentBody();
        // A missing part or renderer leaves the base at 0, and the slot offsets alone then keep
        // the pieces in order.
        int base = 0;
        if (part && part->renderer()) base = part->renderer()->sortingOrder;
        sort->SetOrderOverride(true, base + SlotOrderOffset(index));
    }
}

ObjectController* ClothingController::wearer() const { return m_object.get(); }

}  // namespace game
