#pragma once
#include <optional>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "world/IResetable.h"
#include "world/ObjectEnums.h"
#include "world/ObjectRawData.h"

namespace game {

class ObjectController;

// Repeats a sound while its object shows one animation type, within an age window; as footsteps it takes the
// using sound of the floor walked on. Lives in an object template's hierarchy beside its own audio source.
// The authored settings (read from the template node's "animSound").
struct AnimSoundSettings {
    EAnimType animType = EAnimType::moving;
    float loopDuration = 0.5f;      // seconds between repeats
    float startTime = 0;            // seconds before the first
    float activationAge = 0;        // the object-age window in which it sounds
    float deactivationAge = 999;
    bool isFootstepSound = false;
    SoundUsageData ownSound;
};

class AnimSoundController : public engine::Component, public IResetable, public AnimSoundSettings {
public:

    void Awake() override;
    void Update() override;
    void ResetInstance() override;

    void OnAnimEvent(EAnimType type);
    void OnStepOnFloor(ObjectController* floor);

    bool usingOwnSound() const { return !m_floorSound; }
    float timer() const { return m_timer; }

private:
    const SoundUsageData* currentSound() const { return m_floorSound ? &*m_floorSound : &ownSound; }

    engine::Ref<ObjectController> m_mainObject;
    engine::AudioSource* m_audioSrc = nullptr;
    std::optional<SoundUsageData> m_floorSound;
    float m_timer = 0;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
