/*
 * Keeps one object shown under a pivot node that is created the first time SetContained runs.
 * SetContained swaps the occupant, gives a displaced one its collisions back and detaches it, then
 * lets Place turn the pivot and offset the new occupant. The pivot stays when the slot is emptied.
 */
#include "world/ContainerSlotController.h"

#include "world/ObjectController.h"

namespace game {

void ContainerSlotController::MakeSlotRotation() {
    if (!m_slotRot) m_slotRot = engine::Ref<engine::GameObject>(engine::GameObject::Create("Slot Rotation", &gameObject()));
}

void ContainerSlotController::ResetInstance() {
    m_snapMotion = false;
    if (auto* rot = m_slotRot.get()) rot->SetLocalRotation(0);
}

ObjectController* ContainerSlotController::SetContained(ObjectController* o, bool) {
    MakeSlotRotation();
    if (o) {
        o->gameObject().SetParent(m_slotRot.get(), true);
        o->ReconcileFlipState();
        o->SetVisualFlipped(false);
        o->SetCollidable(false);
    }
    m_snapMotion = false;
    ObjectController* prev = m_contained.get();
    // Passing the object already held skips this release, so it stays parented to the pivot and is
    // also what the call returns.
    if (prev && prev != o) {
        prev->gameObject().SetParent(nullptr, true);
        prev->ReconcileFlipState();
        prev->SetCollidable(true);
    }
    m_contained = engine::Ref<ObjectController>(o);
    Place();
    return prev;
}

void ContainerSlotController::Place() {
    ObjectController* o = m_contained.get();
    auto* rot = m_slotRot.get();
    if (!rot) return;
    if (slotVert) {
        const float extra = o ? o->rawData().vertContainRotOffset : 0.f;
        // A quarter turn plus the object's own fraction of a turn: an offset of 0.25 gives -(0.5 *
        // 360) = -180.
        rot->SetLocalRotation(-((extra + 0.25f) * 360.f));
    } else {
        rot->SetLocalRotation(0);
    }
    if (!o) return;
    const engine::Vec2 c = o->rawData().centerOffset;
    // The negated offset brings the object's center onto the pivot, so the turn goes about that
    // center.
    o->gameObject().SetLocalPosition({-c.x, -c.y, 0});
    o->gameObject().SetLocalRotation(0);
}

engine::GameObject* ContainerSlotController::slotRotation() const { return m_slotRot.get(); }

ObjectController* ContainerSlotController::contained() const { return m_contained.get(); }

}  // namespace game
