#pragma once
// The track of an arm or a leg of the puppet: the upper joint's angle (at the shoulder or hip) and the lower
// joint's (relative to the upper segment), one recorder each, always with matching spans. Its bytes are the
// map {u: upper spans, l: lower spans}.
#include "customanim/ContinousAnimationTrack.h"

namespace game {

class RagdollLimbController;

class LimbAnimationTrackController : public ContinousAnimationTrack {
public:
    // ---- authored: the recorders the track's template carries
    engine::Ref<AngleAnimRecorder> upperAnim, lowerAnim;

    std::string SerializeToJsonString() override;
    bool DeserializeFromJsonString(const std::string& json) override;
    std::string SerializeToBytes() override;
    bool DeserializeFromBytes(const std::string& bytes) override;

    AngleAnimRecorder* angleRecorder(int joint) const override;
    RagdollLimbController* target() const { return m_target.get(); }

protected:
    int jointCount() const override { return 2; }
    bool BindTarget(engine::Component* target) override;
    bool hasTarget() const override { return static_cast<bool>(m_target); }
    float TargetAngle(int joint) const override;
    void SetTargetAngle(int joint, float degrees) override;
    void EnableTargetInteraction(bool on) override;
    void HighlightTarget(bool highlighted) override;

private:
    // Both lists of the same count, pair by pair at about the same start and length; logs when not.
    static bool Matching(const std::vector<AngleAnimData>& upper, const std::vector<AngleAnimData>& lower);
    engine::Ref<RagdollLimbController> m_target;
};

}  // namespace game
