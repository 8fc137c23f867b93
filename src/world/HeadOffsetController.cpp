#include "world/HeadOffsetController.h"

#include <algorithm>

#include "world/ObjectController.h"

namespace game {

void HeadOffsetController::Start() {
    // Subscribed here, after the parts below (which switch with the age) have subscribed in their Awake.
    Link();
    if (auto* o = m_mainObj.get()) m_aging = o->agingEvent.Subscribe([this](float, float) { Calculate(); });
    Calculate();
}

void HeadOffsetController::Link() {
    if (!m_mainObj) m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    if (!m_child) m_child = engine::Ref<engine::GameObject>(gameObject().GetChild(0));
}

void HeadOffsetController::OnDestroy() { m_aging.Reset(); }

engine::Vec2 HeadOffsetController::Offset(float a, engine::Vec2 body, engine::Vec2 head, engine::Vec2 frontFoot) {
    if (a < 0) return {0, 0};
    if (a < 20) return {0, -((20 - a) / 20 * 0.6f * (head.y - body.y))};
    if (a < 40) return {0, 0};
    const float e = (std::min(60.0f, a) - 40) / 20;
    return {(frontFoot.x - head.x) * 2 * e, -((head.y - body.y) * 0.35f * e)};
}

void HeadOffsetController::Calculate() {
    Link();
    auto* o = m_mainObj.get();
    auto* child = m_child.get();
    if (!o || !child || !child->activeSelf()) return;
    const engine::Vec2 off = Offset(o->currentAge(), o->bodyOriginPos(), o->headOriginPos(), o->frontFootOriginPos());
    gameObject().SetLocalPosition({off.x, off.y, gameObject().localPosition().z});
}

}  // namespace game
