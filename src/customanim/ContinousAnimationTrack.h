#pragma once
// The angle tracks of the clip editor (a limb's two joints, or the one joint of the head or the body): sampled
// from the puppet part while it is recorded, played back onto it when the cursor moves, snapshots of its pose
// (with a filler that eases in from the pose held before, or with a transition), trims and deletions of the
// span under the cursor. The kinds give the joints (their recorders and the part's angles) and the byte forms.
#include <vector>

#include "customanim/AnimSpans.h"
#include "customanim/BaseAnimationTrack.h"

namespace game {

class ContinousAnimationTrack : public BaseAnimationTrack {
public:
    static constexpr int kSamplesPerSecond = 30;
    static constexpr float kSampleIntervalTime = 1.0f / kSamplesPerSecond;
    // The length of a snapshot's span.
    static constexpr float kSnapshotLength = 0.1f;

    ECustomAnimatable type() const override { return m_type; }
    float currentTime() const override { return m_currentTime; }
    void currentTime(float t) override;
    float endTime() const override;
    bool consistentWithTargetStates() const override;
    void Initialize(ECustomAnimatable type, float totalLength, engine::Component* target, float currentTime,
                    IAnimationTrackOwner* parentUI) override;
    bool TryStartRecording() override;
    float StopRecording() override;
    bool TakeSnapshot(float transitionTime, float& passEndTime) override;
    void DeleteAnimSection(AnimationSectionUIController* section) override;
    void TrimHeadBasedOnCurrentTime(AnimationSectionUIController* section) override;
    void TrimTailBasedOnCurrentTime(AnimationSectionUIController* section) override;
    float MoveTimeBeforeStart(float time) const override;
    float MoveTimeAfterEnd(float time) const override;

    bool recording() const { return m_recordStartTime >= 0; }

    // Into [-180, 180]: 360 off while above 180, on while below -180 (both ends stay).
    static float WrapAngle(float degrees);

protected:
    // ---- what a kind gives: its joints (0 the hinge or the upper joint, 1 the lower), bound to the target
    virtual int jointCount() const = 0;
    virtual bool BindTarget(engine::Component* target) = 0;
    virtual bool hasTarget() const = 0;
    virtual float TargetAngle(int joint) const = 0;
    virtual void SetTargetAngle(int joint, float degrees) = 0;
    virtual void EnableTargetInteraction(bool on) = 0;
    virtual void HighlightTarget(bool highlighted) = 0;

    // ---- over every joint's recorder
    bool OverlapAnyAnimation(float timeBegin, float timeEnd) const;
    void StartRecording(float time);
    // Closes the open spans and applies their pending trims; the later of the joints' answers.
    float StopRecording(float time);
    void DeleteDataChunkAt(int index);
    void TrimHeadDataChunkAt(int index, float time, bool immediate);
    void TrimTailDataChunkAt(int index, float time, bool immediate);
    void RecordData(float time);
    void PlaybackData(float playTime, float hitTime);
    bool ConsistentWithTargetStates(float time) const;
    // Takes decoded span lists as the joints' own (sorted by start) and adds a section per span.
    void TakeSpans(std::vector<std::vector<AngleAnimData>> lists);

    ECustomAnimatable m_type = ECustomAnimatable::Head;
    float m_recordStartTime = -1;
    float m_recordLastCheck = 0;
    float m_currentTime = 0;
    engine::Ref<AnimationSectionUIController> m_recordingSection;

private:
    void Sample(float time);
    void FollowRecording(float t);
    engine::Subscription m_highlightSub;
};

}  // namespace game
