#pragma once
// What the facing and speech tracks share: one recorder's spans, each with its section on the strip, played
// onto one target component of the puppet; a recording is a single snapshot at its start, sections are never
// trimmed, and the bytes and the JSON form are the recorder's array of spans. A kind adds its recorder (from its
// template), its playback onto the target, its snapshot and its sections' length.
#include <string>

#include "customanim/BaseAnimationTrack.h"

namespace game {

class FlipAnimRecorder;
class RagdollSpeechController;
class RagdollUIController;
class SpeechAnimRecorder;

template <typename Recorder, typename Target>
class SpanAnimationTrack : public BaseAnimationTrack {
public:
    float currentTime() const override { return m_currentTime; }
    float endTime() const override;
    // Takes the target (of the kind's component type, else none) and clears the border, the lock and the
    // highlight.
    void Initialize(ECustomAnimatable type, float totalLength, engine::Component* target, float currentTime,
                    IAnimationTrackOwner* parentUI) override;
    bool TryStartRecording() override { return TakeSnapshot(-1, m_nextStart); }
    float StopRecording() override { return m_nextStart; }
    void DeleteAnimSection(AnimationSectionUIController* section) override;
    void TrimHeadBasedOnCurrentTime(AnimationSectionUIController*) override {}
    void TrimTailBasedOnCurrentTime(AnimationSectionUIController*) override {}
    std::string SerializeToJsonString() override;
    bool DeserializeFromJsonString(const std::string& json) override;
    std::string SerializeToBytes() override;
    bool DeserializeFromBytes(const std::string& bytes) override;
    float MoveTimeBeforeStart(float time) const override;
    float MoveTimeAfterEnd(float time) const override;

    Target* target() const { return m_target.get(); }

protected:
    // The kind's recorder (none before its template gave it).
    virtual Recorder* recorder() const = 0;

    engine::Ref<Target> m_target;
    float m_currentTime = 0;
    float m_nextStart = 0;

private:
    // Makes the spans read back the recorder's, each with its section.
    template <typename Spans>
    void TakeSpans(Spans spans);
};

extern template class SpanAnimationTrack<FlipAnimRecorder, RagdollUIController>;
extern template class SpanAnimationTrack<SpeechAnimRecorder, RagdollSpeechController>;

}  // namespace game
