/*
 * Shifts its own node by an offset worked out from the person's age and part origins, once at
 * start and again on each aging event.
 */
#include "world/AgeOffsetController.h"

#include "world/ObjectController.h"

namespace game {

void AgeOffsetController::Start() {
    // Subscribed here, after the parts below (which switch with the age) have subscribed in their Awake.
    Link();
    if (auto* o = m_mainObj.get()) m_aging = o->agingEvent().Subscribe([this](float, float) { Calculate(); });
    Calculate();
}

void AgeOffsetController::Link() {
    // Fills only references that are still empty, so Calculate can run before Start has.
    if (!m_mainObj) m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    if (!m_child) m_child = engine::Ref<engine::GameObject>(gameObject().GetChild(0));
}

void AgeOffsetController::OnDestroy() { m_aging.Reset(); }

void AgeOffsetController::Calculate() {
    Link();
    auto* o = m_mainObj.get();
    auto* child = m_child.get();
    if (!o || !child || !child->activeSelf()) return;
    const engine::Vec2 off = OffsetFor(o->currentAge(), o->bodyOriginPos(), o->headOriginPos(), o->frontFootOriginPos());
    // Only x and y change; z is kept.
    gameObject().SetLocalPosition({off.x, off.y, gameObject().localPosition().z});
}

}  // namespace game
