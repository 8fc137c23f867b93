#pragma once
// The facing track: one-second spans of whether the puppet faces left, taken as snapshots (the facing buttons
// or the editor's snapshot), played back onto the puppet, which may be turned by hand only where no span lies
// within the next second. Its bytes are an array of facing spans.
#include <vector>

#include "customanim/AnimSpans.h"
#include "customanim/BaseAnimationTrack.h"

namespace game {

class RagdollUIController;

class FlipAnimationTrackController : public BaseAnimationTrack {
public:
    static constexpr float kSectionLength = 1.0f;

    // ---- authored: the recorder the track's template carries
    engine::Ref<FlipAnimRecorder> flipAnim;

    ECustomAnimatable type() const override { return ECustomAnimatable::Flip; }
    float currentTime() const override { return m_currentTime; }
    void currentTime(float t) override;
    float endTime() const override;
    bool consistentWithTargetStates() const override;
    void Initialize(ECustomAnimatable type, float totalLength, engine::Component* target, float currentTime,
                    IAnimationTrackOwner* parentUI) override;
    bool TryStartRecording() override;
    float StopRecording() override { return m_nextStart; }
    bool TakeSnapshot(float transitionTime, float& passEndTime) override;
    void DeleteAnimSection(AnimationSectionUIController* section) override;
    void TrimHeadBasedOnCurrentTime(AnimationSectionUIController*) override {}
    void TrimTailBasedOnCurrentTime(AnimationSectionUIController*) override {}
    std::string SerializeToJsonString() override;
    bool DeserializeFromJsonString(const std::string& json) override;
    std::string SerializeToBytes() override;
    bool DeserializeFromBytes(const std::string& bytes) override;
    float MoveTimeBeforeStart(float time) const override;
    float MoveTimeAfterEnd(float time) const override;
    // A facing section lasts a second; the sections are drawn in reverse order (earlier over later).
    AnimationSectionUIController* AddSection(float start) override;

    FlipAnimRecorder* flipRecorder() const override { return flipAnim.get(); }
    RagdollUIController* target() const { return m_ragdoll.get(); }

private:
    void TakeSpans(std::vector<FlipAnimData> spans);
    engine::Ref<RagdollUIController> m_ragdoll;
    float m_currentTime = 0;
    float m_nextStart = 0;
};

}  // namespace game
