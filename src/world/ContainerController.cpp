/*
 * Keeps a container's contents as a stack packed from slot 0. PushBack and PopBack work at the end
 * given by m_containCount, while PopFront shifts the rest down. CreateFrom, IsSame and ExtractTo
 * build, compare and read the contents against a ContainedInfo tree, going down into contained
 * containers. A counted slot may hold no object, which stands for id 0 in a tree, so the count
 * says how many slots are taken and not how many objects there are.
 */
#include "world/ContainerController.h"

#include <string>

#include "engine/Log.h"
#include "world/ContainerSlotController.h"
#include "world/IObjectMap.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"

namespace game {

void ContainerController::Awake() { m_mainObj = engine::Ref<ObjectController>(GetComponent<ObjectController>()); }

engine::GameObject* ContainerController::VisualRoot() {
    // Also before the object wakes: its "Parts" node, or the root where the parts hang on it.
    if (auto* o = GetComponent<ObjectController>())
        if (auto* v = o->visualRoot()) return v;
    if (auto* v = gameObject().FindChild("Parts")) return v;
    return &gameObject();
}

ContainerSlotController* ContainerController::slot(int i) {
    if (i < 0 || i >= capacity()) return nullptr;
    // Slots are made in order up to the wanted one, so that a slot's number is also its index in
    // m_slots: asking a new container for slot 2 makes slots 0, 1 and 2.
    while (static_cast<int>(m_slots.size()) <= i) {
        const size_t k = m_slots.size();
        engine::GameObject* visual = VisualRoot();
        auto* node = engine::GameObject::Create("Slot " + std::to_string(k), visual);
        node->SetLocalPosition({m_slotDescs[k].pos.x, m_slotDescs[k].pos.y, 0});
        auto* s = node->AddComponent<ContainerSlotController>();
        s->slotPos = m_slotDescs[k].pos;
        s->slotVert = m_slotDescs[k].vert;
        m_slots.push_back(s);
    }
    return m_slots[static_cast<size_t>(i)];
}

void ContainerController::ResetInstance() {
    for (auto* s : m_slots) s->ResetInstance();
}

// This is the number in the object's data, and 0 until Awake has found the object. PushBack goes
// by capacity instead, the number of authored slots.
int ContainerController::numSlots() const {
    auto* o = m_mainObj.get();
    return o ? o->rawData().numSlots : 0;
}

float ContainerController::slotSize() const {
    auto* o = m_mainObj.get();
    return o ? o->rawData().slotSize : 0.f;
}

ObjectController* ContainerController::GetContained(int slot) const {
    // Slots not made yet hold nothing.
    if (slot < 0 || slot >= static_cast<int>(m_slots.size())) return nullptr;
    return m_slots[static_cast<size_t>(slot)]->contained();
}

bool ContainerController::MayContain(const ObjectController* o) const { return o && o->rawData().containable; }

// A null object is accepted and takes up a slot like any other.
bool ContainerController::PushBack(ObjectController* o, bool snapAnimation) {
    if (m_containCount >= capacity()) return false;
    slot(m_containCount)->SetContained(o, snapAnimation);
    ++m_containCount;
    return true;
}

ObjectController* ContainerController::PopBack() {
    if (m_containCount < 1) return nullptr;
    // Lowered first, so that the count is now the index of the last filled slot.
    --m_containCount;
    return m_slots[static_cast<size_t>(m_containCount)]->SetContained(nullptr);
}

ObjectController* ContainerController::PopFront() {
    if (m_containCount <= 0) return nullptr;
    ObjectController* carry = nullptr;
    // Goes from the back, handing each slot's object to the one before it. With A, B, C the last
    // slot is emptied, slot 1 takes C, slot 0 takes B, and A is returned.
    for (int j = m_containCount - 1; j >= 0; --j) carry = m_slots[static_cast<size_t>(j)]->SetContained(carry);
    --m_containCount;
    return carry;
}

void ContainerController::Clear() {
    // The loop runs on the count because PopBack can also return null for a counted slot that
    // holds no object.
    while (m_containCount > 0) {
        ObjectController* o = PopBack();
        if (auto* mgr = ObjectManager::singleton()) mgr->RecycleObject(o);
        else if (o) engine::GameObject::Destroy(&o->gameObject());
    }
}

// Compares contents only; the tree's own id is left to the caller, as ClothingController does
// before asking.
bool ContainerController::IsSame(const ContainedInfo& tree) const {
    if (m_containCount != static_cast<int>(tree.contained.size())) return false;
    for (int i = 0; i < m_containCount; ++i) {
        const ContainedInfo* child = &tree.contained[i];
        const int childId = child->objectId;
        ObjectController* o = m_slots[static_cast<size_t>(i)]->contained();
        if (!o) {
            // A slot without an object matches the ids 0 and -1.
            if (childId != 0 && childId != -1) return false;
            continue;
        }
        if (childId != o->id()) return false;
        if (o->isContainer()) {
            auto* c = o->container();
            if (!c || !child || !c->IsSame(*child)) return false;
        }
    }
    return true;
}

// Adds behind what is already there, so a container to be refilled must be cleared first.
void ContainerController::CreateFrom(const ContainedInfo& tree, IObjectMap* map) {
    for (auto& c : tree.contained) {
        const ContainedInfo* child = &c;
        ObjectController* o = map ? map->CreateNewObject(child->objectId) : nullptr;
        // A child for which no object was made still takes its slot, which keeps the later
        // children at their own positions.
        if (!PushBack(o)) {
            // More children than slots: the surplus would belong to nobody.
            if (auto* mgr = ObjectManager::singleton()) mgr->RecycleObject(o);
            continue;
        }
        if (o && !child->contained.empty() && o->isContainer())
            if (auto* c = o->container()) c->CreateFrom(*child, map);
    }
}

// Appends one child per counted slot, with id 0 where there is no object. The tree's own id is not
// set, and children it already has are kept.
void ContainerController::ExtractTo(ContainedInfo& tree) const {
    for (int i = 0; i < m_containCount; ++i) {
        ContainedInfo child;
        ObjectController* o = m_slots[static_cast<size_t>(i)]->contained();
        if (o) {
            child.objectId = o->id();
            if (o->isContainer())
                if (auto* c = o->container()) c->ExtractTo(child);
        }
        tree.contained.push_back(std::move(child));
    }
}

}  // namespace game
