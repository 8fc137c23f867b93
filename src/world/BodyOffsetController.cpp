#include "world/BodyOffsetController.h"

#include "world/ObjectController.h"

namespace game {

void BodyOffsetController::Start() {
    // Subscribed here, after the parts below (which switch with the age) have subscribed in their Awake.
    Link();
    if (auto* o = m_mainObj.get()) m_aging = o->agingEvent.Subscribe([this](float, float) { Calculate(); });
    Calculate();
}

void BodyOffsetController::Link() {
    if (!m_mainObj) m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    if (!m_child) m_child = engine::Ref<engine::GameObject>(gameObject().GetChild(0));
}

void BodyOffsetController::OnDestroy() { m_aging.Reset(); }

engine::Vec2 BodyOffsetController::Offset(float a, engine::Vec2 body, engine::Vec2, engine::Vec2) {
    if (a >= 0 && a < 20) return {0, -((20 - a) / 20 * 0.75f * body.y)};
    return {0, 0};
}

void BodyOffsetController::Calculate() {
    Link();
    auto* o = m_mainObj.get();
    auto* child = m_child.get();
    if (!o || !child || !child->activeSelf()) return;
    const engine::Vec2 off = Offset(o->currentAge(), o->bodyOriginPos(), o->headOriginPos(), o->frontFootOriginPos());
    gameObject().SetLocalPosition({off.x, off.y, gameObject().localPosition().z});
}

}  // namespace game
