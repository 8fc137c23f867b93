#pragma once
// An arm or a leg of the editor's puppet: two segments, the upper turning at the body and the lower at the
// elbow or knee. Only the hand's or foot's handle is shown; dragging it solves both angles so that the elbow or
// knee stays where it is and the hand or foot comes as close to the pointer as the two lengths allow (a
// derivative-free minimisation of the two squared distances), within the joints' limits.
#include "customanim/RagdollPart.h"

namespace game {

class JointConstraints;

class RagdollLimbController : public RagdollPart {
public:
    // The minimiser's parameters, in the frame of the upper joint's parent.
    struct Params {
        float l1 = 0, l2 = 0;  // segment lengths
        float px = 0, py = 0;  // where the elbow or knee should be
        float qx = 0, qy = 0;  // where the hand or foot should be
    };

    // ---- authored
    engine::GameObject* upperDragPrototype = nullptr;  // rest marker at the end of the upper segment
    engine::GameObject* lowerDragPrototype = nullptr;  // rest marker at the end of the lower segment
    JointConstraints* upperConstraints = nullptr;
    JointConstraints* lowerConstraints = nullptr;

    void Start() override;
    void Update() override;

    float upperAngleDegree() const;
    void SetUpperAngleDegree(float degrees);
    float lowerAngleDegree() const;
    void SetLowerAngleDegree(float degrees);
    void EnableInteraction(bool on);
    void Straighten();
    DragFollower* handle() const { return m_lowerDragger; }

    // The sum of the two squared distances at segment angles a and b (degrees; b in the parent's frame).
    static double Objective(const Params& p, double a, double b);
    // The angles (a, b) that minimise it from a start; false when the minimiser fails (nothing to apply).
    static bool Minimise(const Params& p, double& a, double& b);

private:
    void OptimizeJointAngles();
    DragFollower* m_upperDragger = nullptr;
    DragFollower* m_lowerDragger = nullptr;
};

}  // namespace game
