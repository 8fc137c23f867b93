/*
 * Turns one joint after its drag handle. Start makes the handle and picks the images to highlight;
 * the first Update measures the handle's resting direction, and from then on a drag sets the joint
 * to the handle's direction less that offset. While it is not dragged, the handle goes back to its
 * marker.
 */
#include "customanim/RagdollHingeController.h"

#include <cmath>

#include "customanim/DragFollower.h"
#include "customanim/JointConstraints.h"
#include "engine/ui/Image.h"

namespace game {

void RagdollHingeController::Start() {
    m_hingeDragger = MakeHandle(hingeDragPrototype);
    if (hingeConstraints) RememberVisuals(&hingeConstraints->gameObject(), {hingeDragPrototype});
    // Only the joint's own image (not those of the parts hanging on it).
    std::vector<engine::ui::Image*> own;
    std::vector<engine::Color> colours;
    for (size_t i = 0; i < m_visuals.size(); ++i) {
        // Keeps images on the joint's object or directly under it; deeper ones belong to attached
        // parts. The colours are filtered in step because Highlight pairs both lists by index.
        if (hingeConstraints && &m_visuals[i]->gameObject() != &hingeConstraints->gameObject() &&
            m_visuals[i]->gameObject().parent() != &hingeConstraints->gameObject())
            continue;
        own.push_back(m_visuals[i]);
        colours.push_back(m_initColors[i]);
    }
    m_visuals = std::move(own);
    m_initColors = std::move(colours);
}

float RagdollHingeController::DragAngle(float offset) const {
    if (!m_hingeDragger || !hingeConstraints) return 0;
    const engine::GameObject& joint = hingeConstraints->gameObject();
    const engine::Vec2 d = InParentFrame(joint, m_hingeDragger->gameObject()) - InParentFrame(joint, joint);
    return std::atan2(-d.x, d.y) * 57.29578f - offset;
}

void RagdollHingeController::Update() {
    if (!hingeConstraints) return;
    if (!m_calibrated && m_hingeDragger) {
        // Measured once, before a drag is first applied. With a resting direction of 90 degrees, a
        // handle dragged to 120 asks for 30.
        m_angleOffset = DragAngle(0);
        hingeConstraints->SetEulerZ(0);
        m_calibrated = true;
    }
    if (m_hingeDragger && m_hingeDragger->dragged())
        hingeConstraints->SetConstrainedEulerZ(DragAngle(m_angleOffset));
    else
        FollowRest(m_hingeDragger, hingeDragPrototype);
    SetPressed(m_hingeDragger && m_hingeDragger->pressed());
}

float RagdollHingeController::hingeAngleDegree() const { return hingeConstraints ? hingeConstraints->eulerZ() : 0; }

void RagdollHingeController::SetHingeAngleDegree(float degrees) {
    if (hingeConstraints) hingeConstraints->SetEulerZ(degrees);
}

void RagdollHingeController::EnableInteraction(bool on) {
    if (m_hingeDragger) m_hingeDragger->SetInteractable(on);
}

}  // namespace game
