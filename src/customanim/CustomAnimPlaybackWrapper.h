#pragma once
// The clip player every person avatar carries. It starts a clip of the store by guid (only while the avatar is
// on the ground or already playing a clip, and from the age of 3), drives it after every frame from the
// avatar's animation clock, ends it when the avatar's animation type leaves free, and plays Jump clips as a
// five-stage jump between the store's takeoff and landing clips. The editor's puppet previews through it too.
#include <cstdint>
#include <string>
#include <vector>

#include "customanim/CustomAnimData.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "world/ObjectEnums.h"

namespace game {

class CustomAnimPlaybackCore;
class IAnimationTrack;
class ObjectController;
class PlayerController;

enum class EJumpStage : int32_t { Takeoff = 0, FlyUp = 1, StayInAir = 2, FlyDown = 3, Landing = 4 };

class CustomAnimPlaybackWrapper : public engine::Component {
public:
    static constexpr int kJumpShoeId = 10400;
    static constexpr float kMinAge = 3;

    engine::Event<> animClearEvent;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void PlayCustomAnimation(const std::string& guid);
    // Plays the editor's tracks as a clip (no type or age test).
    void PlayAnimationTracks(const std::vector<IAnimationTrack*>& tracks, ECustomAnimKind kind);
    void StopAnimation() { ClearAnimStates(); }
    void ClearAnimStates();
    void OnAnimTypeChanged(EAnimType type);

    bool playing() const;
    CustomAnimPlaybackCore* core() const { return m_core.get(); }
    EJumpStage jumpStage() const { return m_jumpStage; }
    float jumpHeight() const { return m_jumpHeight; }

    // The jump's fly time and extra height from the avatar's shoes.
    static void JumpAllowance(const ObjectController& avatar, float& flyTime, float& extraHeight);
    static float TakeoffHeight(float age, float extraHeight);

    // Gives a player's avatar its clip player and starts it on the player's clip events.
    static CustomAnimPlaybackWrapper* AttachTo(PlayerController& player);

private:
    float ClipTime() const;
    EJumpStage RunStage(EJumpStage stage, float t);
    // The segments' angles before a clip, given back when it ends (parts without an animation of their own
    // would keep the clip's last pose).
    void KeepRestPose();
    void RestorePose();
    void Pose(CustomAnimPlaybackCore& core, float t);

    engine::Ref<ObjectController> m_object;
    engine::Ref<PlayerController> m_player;
    engine::Ref<CustomAnimPlaybackCore> m_core;
    float m_timeOffset = 0;
    std::string m_lastSpeech;
    EAnimType m_animType = EAnimType::ground;
    EJumpStage m_jumpStage = EJumpStage::Takeoff;
    float m_jumpHeight = 0;
    std::vector<std::pair<engine::Ref<engine::GameObject>, float>> m_restPose;
    engine::Subscription m_animSub;
    engine::Subscription m_clipSub;
};

}  // namespace game
