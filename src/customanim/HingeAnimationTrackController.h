#pragma once
// The track of the puppet's head or body: one joint, one recorder. Its bytes are an array of angle spans.
#include "customanim/ContinousAnimationTrack.h"

namespace game {

class RagdollHingeController;

class HingeAnimationTrackController : public ContinousAnimationTrack {
public:
    // ---- authored: the recorder the track's template carries
    engine::Ref<AngleAnimRecorder> hingeAnim;

    std::string SerializeToJsonString() override;
    bool DeserializeFromJsonString(const std::string& json) override;
    std::string SerializeToBytes() override;
    bool DeserializeFromBytes(const std::string& bytes) override;

    AngleAnimRecorder* angleRecorder(int joint) const override { return joint == 0 ? hingeAnim.get() : nullptr; }
    RagdollHingeController* target() const { return m_target.get(); }

protected:
    int jointCount() const override { return 1; }
    bool BindTarget(engine::Component* target) override;
    bool hasTarget() const override { return static_cast<bool>(m_target); }
    float TargetAngle(int joint) const override;
    void SetTargetAngle(int joint, float degrees) override;
    void EnableTargetInteraction(bool on) override;
    void HighlightTarget(bool highlighted) override;

private:
    engine::Ref<RagdollHingeController> m_target;
};

}  // namespace game
