/*
 * Links the puppet's facing to recorded spans: setting the time plays them back, and a snapshot
 * stores the current facing.
 */
#include "customanim/FlipAnimationTrackController.h"

#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/RagdollUIController.h"

namespace game {

void FlipAnimationTrackController::currentTime(float t) {
    m_currentTime = t;
    auto* ragdoll = m_target.get();
    auto* recorder = flipAnim.get();
    if (!m_allowPlayback || !ragdoll || !recorder) return;
    const float w = WrapTime(t);
    bool hit = false;
    ragdoll->SetFlipped(recorder->PlaybackFlip(w, false, hit));
    // Turning by hand needs an unlocked track, a time that wrapping left unchanged, and a free
    // second ahead, the same room TakeSnapshot asks for.
    ragdoll->SetFlipInteractable(!m_locked && ApproximatelyEqual(w, t) &&
                                 !recorder->OverlapAnyAnimation(t, t + kSectionLength));
}

bool FlipAnimationTrackController::consistentWithTargetStates() const {
    // With nothing to compare, the track counts as consistent.
    if (!m_target || !flipAnim) return true;
    bool hit = false;
    return flipAnim->PlaybackFlip(m_currentTime, false, hit) == m_target->flipped();
}

bool FlipAnimationTrackController::TakeSnapshot(float, float& passEndTime) {
    passEndTime = 0;
    // The snapshot starts at the track's own time; the transition time passed in is ignored.
    const float t = m_currentTime;
    auto* recorder = flipAnim.get();
    if (m_locked || !recorder || !m_target || recorder->OverlapAnyAnimation(t, t + kSectionLength)) return false;
    passEndTime = recorder->TakeSnapshot(t, kSectionLength, m_target->flipped());
    // The section is added at the same start as the span just recorded.
    AddSection(t);
    MarkDirty();
    return true;
}

AnimationSectionUIController* FlipAnimationTrackController::AddSection(float start) {
    auto* section = BaseAnimationTrack::AddSection(start);
    section->SetLength(kSectionLength);
    ReverseDrawOrder(*section);
    return section;
}

}  // namespace game
