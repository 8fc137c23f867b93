/*
 * Plays recorded speech onto the puppet's line as the cursor moves, and records the line's present
 * state as a new span. Both directions need a target and a recorder and do nothing without them.
 * Setting the time also decides whether the user may type into the line.
 */
#include "customanim/SpeechAnimationTrackController.h"

#include <algorithm>

#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/SpeechAnimRecorder.h"

namespace game {

void SpeechAnimationTrackController::currentTime(float t) {
    m_currentTime = t;
    auto* line = m_target.get();
    auto* recorder = speechAnim.get();
    if (!m_allowPlayback || !line || !recorder) return;
    // Playback uses the wrapped time, while the raw time stays in m_currentTime.
    const float w = WrapTime(t);
    engine::Color color;
    int size = 0;
    bool hit = false;
    const std::string text = recorder->PlaybackText(w, "", color, size, hit);
    line->SetText(text);
    line->SetColor(color);
    // Played lines show at the plain size, whatever was recorded.
    line->SetSizeLevel(1);
    // Typing needs an unlocked track, a time that wrapping left unchanged, and no span under it. A
    // previous line still showing in a gap does not block it.
    line->EnableInteraction(!m_locked && ApproximatelyEqual(w, t) && !recorder->FindCurrent(t));
}

bool SpeechAnimationTrackController::consistentWithTargetStates() const {
    auto* line = m_target.get();
    if (!line || !speechAnim) return true;
    engine::Color color;
    int size = 0;
    bool hit = false;
    const std::string text = speechAnim->PlaybackText(m_currentTime, "", color, size, hit);
    return text == line->text() && size == line->sizeLevel() && color == line->color();
}

bool SpeechAnimationTrackController::TakeSnapshot(float, float& passEndTime) {
    passEndTime = 0;
    auto* line = m_target.get();
    auto* recorder = speechAnim.get();
    if (m_locked || !line || !recorder) return false;
    const float t = m_currentTime;
    // The minimum gives an empty line a span long enough to see: a duration of 0 becomes 0.1.
    const float d = std::max(kMinSectionLength, line->textLastDuration());
    // Tested before anything is written, so a refused snapshot leaves recorder and strip alone and
    // passEndTime at 0.
    if (recorder->OverlapAnyAnimation(t, t + d)) return false;
    passEndTime = recorder->TakeSnapshot(t, d, line->text(), line->color(), line->sizeLevel());
    AddSection(t)->SetLength(d);
    MarkDirty();
    return true;
}

AnimationSectionUIController* SpeechAnimationTrackController::AddSection(float start) {
    auto* section = BaseAnimationTrack::AddSection(start);
    // The zero length is provisional; TakeSnapshot and TakeSpans set the real one right after the
    // call.
    section->SetLength(0);
    ReverseDrawOrder(*section);
    return section;
}

}  // namespace game
