#pragma once
// The speech track: snapshots of the puppet's speech line (text, colour, size level) lasting as long as the
// line stays up, played back onto the line, which may be typed into only where no span lies under the cursor.
// Its bytes are an array of speech spans.
#include <vector>

#include "customanim/AnimSpans.h"
#include "customanim/SpanAnimationTrack.h"

namespace game {

class SpeechAnimationTrackController : public SpanAnimationTrack<SpeechAnimRecorder, RagdollSpeechController> {
public:
    // The shortest speech span (an empty line).
    static constexpr float kMinSectionLength = 0.1f;

    // ---- authored: the recorder the track's template carries
    engine::Ref<SpeechAnimRecorder> speechAnim;

    ECustomAnimatable type() const override { return ECustomAnimatable::Speech; }
    using SpanAnimationTrack::currentTime;
    void currentTime(float t) override;
    bool consistentWithTargetStates() const override;
    bool TakeSnapshot(float transitionTime, float& passEndTime) override;
    // A new speech section starts empty; the sections are drawn in reverse order (earlier over later).
    AnimationSectionUIController* AddSection(float start) override;

    SpeechAnimRecorder* speechRecorder() const override { return speechAnim.get(); }

protected:
    SpeechAnimRecorder* recorder() const override { return speechAnim.get(); }
};

}  // namespace game
