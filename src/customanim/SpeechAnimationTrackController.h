#pragma once
// The speech track: snapshots of the puppet's speech line (text, colour, size level) lasting as long as the
// line stays up, played back onto the line, which may be typed into only where no span lies under the cursor.
// Its bytes are an array of speech spans.
#include <vector>

#include "customanim/AnimSpans.h"
#include "customanim/BaseAnimationTrack.h"

namespace game {

class RagdollSpeechController;

class SpeechAnimationTrackController : public BaseAnimationTrack {
public:
    // The shortest speech span (an empty line).
    static constexpr float kMinSectionLength = 0.1f;

    // ---- authored: the recorder the track's template carries
    engine::Ref<SpeechAnimRecorder> speechAnim;

    ECustomAnimatable type() const override { return ECustomAnimatable::Speech; }
    float currentTime() const override { return m_currentTime; }
    void currentTime(float t) override;
    float endTime() const override;
    bool consistentWithTargetStates() const override;
    void Initialize(ECustomAnimatable type, float totalLength, engine::Component* target, float currentTime,
                    IAnimationTrackOwner* parentUI) override;
    bool TryStartRecording() override { return TakeSnapshot(-1, m_nextStart); }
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
    // A new speech section starts empty; the sections are drawn in reverse order (earlier over later).
    AnimationSectionUIController* AddSection(float start) override;

    SpeechAnimRecorder* speechRecorder() const override { return speechAnim.get(); }
    RagdollSpeechController* target() const { return m_speechCtrl.get(); }

private:
    void TakeSpans(std::vector<SpeechAnimData> spans);
    engine::Ref<RagdollSpeechController> m_speechCtrl;
    float m_currentTime = 0;
    float m_nextStart = 0;
};

}  // namespace game
