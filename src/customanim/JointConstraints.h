#pragma once
// One joint of the editor's puppet: the local angle of its element about the screen normal (degrees,
// counter-clockwise, relative to its parent) kept inside [minimum + shift, maximum + shift]. Angles are wrapped
// into [-180, 180) before they are clamped, and a joint near +-180 can be driven on past it continuously.
#include "engine/Object.h"

namespace game {

class JointConstraints : public engine::Component {
public:
    // ---- authored
    float maxRotationDegrees = 180;
    float minRotationDegrees = -180;

    // The local angle as the engine keeps it, in [0, 360).
    float eulerZ() const;
    void SetEulerZ(float degrees) { ClampAngleAndSet(WrapAngle(degrees)); }
    void SetConstrainedEulerZ(float degrees) { SetEulerZ(degrees); }
    // The angle in the parent's frame (mirroring included) that makes the element's world angle this one.
    void SetGlobalEulerZ(float degrees);
    // Moves towards an angle without jumping across +-180: the target is taken on the side of the present angle.
    void SetContinousEulerZ(float degrees);

    float angleRangeShift() const { return m_rangeShift; }
    void SetAngleRangeShift(float degrees) { m_rangeShift = WrapAngle(degrees); }

    // Into [-180, 180): 180 becomes -180.
    static float WrapAngle(float degrees);
    // The world angle of an object's "up" (its local +y) on the canvas, counter-clockwise from up.
    static float CanvasAngle(const engine::GameObject& obj);

    // A changed range shift takes effect at once: the present angle is wrapped and clamped again.
    void LateUpdate() override;

private:
    void ClampAngleAndSet(float degrees);
    float m_rangeShift = 0;
};

}  // namespace game
