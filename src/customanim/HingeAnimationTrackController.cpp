/*
 * Supplies the one-joint side of ContinousAnimationTrack: access to the hinge's angle, and loading
 * and saving of its single recorder's spans.
 */
#include "customanim/HingeAnimationTrackController.h"

#include "customanim/AngleAnimRecorder.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/TrackJson.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"

namespace game {

bool HingeAnimationTrackController::BindTarget(engine::Component* target) {
    // A component of another type casts to null, so binding reports false.
    m_target = dynamic_cast<RagdollHingeController*>(target);
    return hasTarget();
}

// The joint index is ignored because jointCount is 1. The target must be bound, as it isn't tested
// here.
float HingeAnimationTrackController::TargetAngle(int) const { return m_target->hingeAngleDegree(); }
void HingeAnimationTrackController::SetTargetAngle(int, float degrees) { m_target->SetHingeAngleDegree(degrees); }

void HingeAnimationTrackController::EnableTargetInteraction(bool on) {
    if (auto* hinge = m_target.get()) hinge->EnableInteraction(on);
}

void HingeAnimationTrackController::HighlightTarget(bool highlighted) {
    if (auto* hinge = m_target.get()) hinge->Highlight(highlighted);
}

std::string HingeAnimationTrackController::SerializeToBytes() {
    if (!hingeAnim) return {};
    return TrackPayloads::EncodeHinge(hingeAnim->recordings());
}

bool HingeAnimationTrackController::DeserializeFromBytes(const std::string& bytes) {
    // Decoding fills a local list, so bytes that fail to decode return before TakeSpans and leave
    // the recordings untouched.
    std::vector<AngleAnimData> spans;
    if (!hingeAnim || !TrackPayloads::DecodeHinge(bytes, spans)) return false;
    // TakeSpans takes one list per joint, here just one.
    TakeSpans({std::move(spans)});
    return true;
}

std::string HingeAnimationTrackController::SerializeToJsonString() {
    if (!hingeAnim) return {};
    // The key "d" must match the one read in DeserializeFromJsonString.
    return TrackJson::WriteAngles({{"d", &hingeAnim->recordings()}});
}

bool HingeAnimationTrackController::DeserializeFromJsonString(const std::string& json) {
    std::vector<AngleAnimData> spans;
    if (!hingeAnim || !TrackJson::ReadAngles(json, {{"d", &spans}})) {
        engine::LogError("Deserialize json string for HeadAnimationTrack caught exception.");
        return false;
    }
    TakeSpans({std::move(spans)});
    return true;
}

}  // namespace game
