#pragma once
// The head or the body of the editor's puppet: one joint turned by dragging its handle around it.
//
// Angles are worked out in the frame of the joint's parent, mirroring included: the handle's direction from the
// joint, counter-clockwise from the parent's up, less the direction in which the handle rests, is the joint's
// local angle. Under a mirrored (flipped) puppet this is the same as negating the horizontal offsets.
#include "customanim/RagdollPart.h"

namespace game {

class JointConstraints;

class RagdollHingeController : public RagdollPart {
public:
    // ---- authored
    engine::GameObject* hingeDragPrototype = nullptr;  // rest marker of the handle (turns with the joint)
    JointConstraints* hingeConstraints = nullptr;

    void Start() override;
    void Update() override;

    float hingeAngleDegree() const;
    void SetHingeAngleDegree(float degrees);
    void EnableInteraction(bool on);
    DragFollower* handle() const { return m_hingeDragger; }

private:
    float DragAngle(float offset) const;
    DragFollower* m_hingeDragger = nullptr;
    float m_angleOffset = 0;
    bool m_calibrated = false;
};

}  // namespace game
