#include "world/BodyOffsetController.h"

#include "world/ObjectController.h"

namespace game {

void BodyOffsetController::Start() {
    m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    m_child = engine::Ref<engine::GameObject>(gameObject().GetChild(0));
    if (auto* o = m_mainObj.get()) m_aging = o->agingEvent.Subscribe([this](float, float) { Calculate(); });
    Calculate();
}

void BodyOffsetController::OnDestroy() { m_aging.Reset(); }

engine::Vec2 BodyOffsetController::Offset(float a, engine::Vec2 body, engine::Vec2, engine::Vec2) {
    if (a >= 0 && a < 20) return {0, -((20 - a) / 20 * 0.75f * body.y)};
    return {0, 0};
}

void BodyOffsetController::Calculate() {
    auto* o = m_mainObj.get();
    auto* child = m_child.get();
    if (!o || !child || !child->activeSelf()) return;
    const engine::Vec2 off = Offset(o->currentAge(), o->bodyOriginPos(), o->headOriginPos(), o->frontFootOriginPos());
    gameObject().SetLocalPosition({off.x, off.y, gameObject().localPosition().z});
}

}  // namespace game
