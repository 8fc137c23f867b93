#pragma once
// The facing track: one-second spans of whether the puppet faces left, taken as snapshots (the facing buttons
// or the editor's snapshot), played back onto the puppet, which may be turned by hand only where no span lies
// within the next second. Its bytes are an array of facing spans.
#include <vector>

#include "customanim/AnimSpans.h"
#include "customanim/SpanAnimationTrack.h"

namespace game {

class FlipAnimationTrackController : public SpanAnimationTrack<FlipAnimRecorder, RagdollUIController> {
public:
    static constexpr float kSectionLength = 1.0f;

    // ---- authored: the recorder the track's template carries
    engine::Ref<FlipAnimRecorder> flipAnim;

    ECustomAnimatable type() const override { return ECustomAnimatable::Flip; }
    using SpanAnimationTrack::currentTime;
    void currentTime(float t) override;
    bool consistentWithTargetStates() const override;
    bool TakeSnapshot(float transitionTime, float& passEndTime) override;
    // A facing section lasts a second; the sections are drawn in reverse order (earlier over later).
    AnimationSectionUIController* AddSection(float start) override;

    FlipAnimRecorder* flipRecorder() const override { return flipAnim.get(); }

protected:
    FlipAnimRecorder* recorder() const override { return flipAnim.get(); }
};

}  // namespace game
