/*
 * Turns requested angles into ones the joint may hold: the setters bring a value into the wrapped
 * range, or next to the present angle, and hand it to ClampAngleAndSet, which writes the local
 * rotation. LateUpdate sends the stored angle down the same path, so changed limits apply without
 * a new request.
 */
#include "customanim/JointConstraints.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace game {

float JointConstraints::WrapAngle(float d) {
    if (!std::isfinite(d)) return 0;
    if (d >= -180) {
        // 190 gives fmod(370, 360) = 10 and so -170; 180 gives 0 and so -180.
        float m = std::fmod(d + 180.0f, 360.0f);
        if (m < 0) m += 360.0f;
        if (m >= 360.0f) m = 0;
        return m - 180.0f;
    }
    while (d < -180) d += 360.0f;
    return d;
}

float JointConstraints::eulerZ() const {
    float a = std::fmod(gameObject().localRotation(), 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

void JointConstraints::ClampAngleAndSet(float d) {
    const float lo = minRotationDegrees + m_rangeShift, hi = maxRotationDegrees + m_rangeShift;
    // std::clamp needs ordered bounds, hence the min and max.
    gameObject().SetLocalRotation(std::clamp(d, std::min(lo, hi), std::max(lo, hi)));
}

float JointConstraints::CanvasAngle(const engine::GameObject& obj) {
    auto* rt = obj.GetComponent<engine::ui::RectTransform>();
    if (!rt) return obj.localRotation();
    const engine::ui::Affine m = rt->LocalToCanvas();
    // The image of the local up direction (the linear part only).
    const float x = m.c, y = m.d;
    // Up pointing left, (-1, 0), gives atan2(1, 0), which is 90 degrees.
    return std::atan2(-x, y) * 57.29578f;
}

void JointConstraints::SetGlobalEulerZ(float d) {
    const engine::GameObject* parent = gameObject().parent();
    float local = d;
    if (parent && parent->GetComponent<engine::ui::RectTransform>()) {
        const engine::ui::Affine m = parent->GetComponent<engine::ui::RectTransform>()->LocalToCanvas();
        const float parentAngle = CanvasAngle(*parent);
        // Under a mirrored parent a counter-clockwise local turn shows clockwise.
        local = (m.a * m.d - m.b * m.c) < 0 ? parentAngle - d : d - parentAngle;
    }
    ClampAngleAndSet(WrapAngle(local));
}

void JointConstraints::SetContinousEulerZ(float d) {
    float w = WrapAngle(d);
    const float c = WrapAngle(gameObject().localRotation());
    // At 170 a request for 190 arrives as -170, 340 away; adding 360 restores 190, which limits of
    // +-180 then hold at 180 instead of jumping across.
    if (std::fabs(w - c) >= 180) {
        if (c < 0) {
            while (w > 0) w -= 360;
        } else {
            while (w < 0) w += 360;
        }
    }
    ClampAngleAndSet(w);
}

void JointConstraints::LateUpdate() { ClampAngleAndSet(WrapAngle(gameObject().localRotation())); }

}  // namespace game
