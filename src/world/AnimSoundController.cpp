/*
 * Plays a sound at intervals while its object shows the chosen animation. Animation events switch
 * the component on and off, and Update counts a timer down only while it is on. For footsteps,
 * floor events choose between the floor's sound and its own.
 */
#include "world/AnimSoundController.h"

#include "engine/Engine.h"
#include "world/ObjectController.h"
#include "world/SoundDelegationManager.h"

namespace game {

void AnimSoundController::Awake() {
    m_mainObject = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    if (auto* obj = m_mainObject.get()) {
        m_subs += obj->animEvent().Subscribe([this](EAnimType t) { OnAnimEvent(t); });
        // Footsteps only (read at the event, so settings given after waking count).
        m_subs += obj->stepOnFloorEvent().Subscribe([this](ObjectController* f) {
            if (isFootstepSound) OnStepOnFloor(f);
        });
    }
    m_audioSrc = GetComponent<engine::AudioSource>();
    ResetInstance();
}

void AnimSoundController::ResetInstance() {
    // As its object stands after a reset (on the ground animation), set once: not switched on only to hear
    // that animation and go off again.
    SetEnabled(animType == EAnimType::ground);
    OnStepOnFloor(nullptr);
    m_timer = startTime;
}

void AnimSoundController::OnAnimEvent(EAnimType type) {
    if (type != animType) {
        SetEnabled(false);
    } else if (!enabled()) {
        // The timer starts over only when switching on, so a repeated event of the same type does
        // not break the rhythm.
        m_timer = startTime;
        SetEnabled(true);
    }
}

void AnimSoundController::OnStepOnFloor(ObjectController* floor) {
    if (floor && !floor->rawData().usingSound.empty()) {
        // Only a change between own and floor sound restarts the wait; stepping from one sounding
        // floor to another keeps the beat.
        if (!m_floorSound) m_timer = startTime;
        m_floorSound = floor->rawData().usingSound;
    } else {
        if (m_floorSound) m_timer = startTime;
        m_floorSound.reset();
    }
}

void AnimSoundController::Update() {
    auto* obj = m_mainObject.get();
    if (!obj) return;
    const float age = obj->currentAge();
    // Leaves before the countdown, so the timer stands still outside the age window.
    if (age < activationAge || age > deactivationAge) return;
    if (isFootstepSound && obj->hideLegs()) return;
    m_timer -= float(engine::Engine::Current().time().deltaTime());
    if (m_timer >= 0) return;
    // Set before the clip checks, so a sound without clips also waits a full loop before the next
    // try.
    m_timer = loopDuration;
    const SoundUsageData* sound = currentSound();
    if (!m_audioSrc || sound->audioClips.empty()) return;
    const int n = int(sound->audioClips.size());
    int i = 0;
    if (auto* player = SoundDelegationManager::singleton(); player && player->randomIndex) i = player->randomIndex(n);
    if (i < 0 || i >= n) i = 0;
    auto clip = engine::AudioSystem::Get().LoadClip(sound->audioClips[size_t(i)]);
    // Clips without a volume entry play at full volume.
    const float volume = size_t(i) < sound->volumeSettings.size() ? sound->volumeSettings[size_t(i)] : 1.f;
    if (clip) m_audioSrc->PlayOneShot(clip, volume);
}

}  // namespace game
