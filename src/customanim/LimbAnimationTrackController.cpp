/*
 * Connects a two-joint limb of the puppet to its pair of angle recorders and converts their spans
 * to and from bytes and JSON. Joint 0 is the upper one and joint 1 the lower, both for the
 * recorders and for the angles read from or written to the bound limb. Loading decodes into
 * temporary lists, checks that they pair up, and then hands them over through TakeSpans.
 */
#include "customanim/LimbAnimationTrackController.h"

#include "customanim/AngleAnimRecorder.h"
#include "customanim/ClipTime.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/TrackJson.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"

namespace game {

AngleAnimRecorder* LimbAnimationTrackController::angleRecorder(int joint) const {
    return joint == 0 ? upperAnim.get() : joint == 1 ? lowerAnim.get() : nullptr;
}

bool LimbAnimationTrackController::BindTarget(engine::Component* target) {
    // A component of another type casts to null, which unbinds the track and makes this return
    // false.
    m_target = dynamic_cast<RagdollLimbController*>(target);
    return hasTarget();
}

// Needs a bound target, since the limb is used here without a null check; the same holds for
// SetTargetAngle.
float LimbAnimationTrackController::TargetAngle(int joint) const {
    auto* limb = m_target.get();
    return joint == 0 ? limb->upperAngleDegree() : limb->lowerAngleDegree();
}

void LimbAnimationTrackController::SetTargetAngle(int joint, float degrees) {
    auto* limb = m_target.get();
    if (joint == 0)
        limb->SetUpperAngleDegree(degrees);
    else
        limb->SetLowerAngleDegree(degrees);
}

void LimbAnimationTrackController::EnableTargetInteraction(bool on) {
    if (auto* limb = m_target.get()) limb->EnableInteraction(on);
}

void LimbAnimationTrackController::HighlightTarget(bool highlighted) {
    if (auto* limb = m_target.get()) limb->Highlight(highlighted);
}

bool LimbAnimationTrackController::Matching(const std::vector<AngleAnimData>& upper,
                                            const std::vector<AngleAnimData>& lower) {
    // The count is compared first, so indexing lower by upper's positions stays in range. Two
    // empty lists match.
    bool same = upper.size() == lower.size();
    for (size_t i = 0; same && i < upper.size(); ++i)
        same = ApproximatelyEqual(upper[i].fTimeOffset(), lower[i].fTimeOffset()) &&
               ApproximatelyEqual(upper[i].fLength(), lower[i].fLength());
    if (!same) engine::LogError("upper and lower animation does not have the same size");
    return same;
}

std::string LimbAnimationTrackController::SerializeToBytes() {
    if (!upperAnim || !lowerAnim) return {};
    return TrackPayloads::EncodeLimb(upperAnim->recordings(), lowerAnim->recordings());
}

bool LimbAnimationTrackController::DeserializeFromBytes(const std::string& bytes) {
    std::vector<AngleAnimData> upper, lower;
    if (!upperAnim || !lowerAnim || !TrackPayloads::DecodeLimb(bytes, upper, lower)) return false;
    if (!Matching(upper, lower)) return false;
    // Reached after decoding and matching have succeeded, so a refused payload leaves the present
    // spans alone. The lists go in joint order, upper first, as in angleRecorder.
    TakeSpans({std::move(upper), std::move(lower)});
    return true;
}

std::string LimbAnimationTrackController::SerializeToJsonString() {
    if (!upperAnim || !lowerAnim) return {};
    return TrackJson::WriteAngles({{"u", &upperAnim->recordings()}, {"l", &lowerAnim->recordings()}});
}

bool LimbAnimationTrackController::DeserializeFromJsonString(const std::string& json) {
    std::vector<AngleAnimData> upper, lower;
    // A missing recorder is reported with the same message as unreadable JSON.
    if (!upperAnim || !lowerAnim || !TrackJson::ReadAngles(json, {{"u", &upper}, {"l", &lower}})) {
        engine::LogError("Deserialize json string for LimbAnimationTrack caught exception.");
        return false;
    }
    if (!Matching(upper, lower)) return false;
    TakeSpans({std::move(upper), std::move(lower)});
    return true;
}

}  // namespace game
