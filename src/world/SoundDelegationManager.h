#pragma once
// The scene's sound player for object events: each object handed out by the catalogue sounds when it is
// created, used, eaten or about to decay, at its cell, through a small round-robin set of audio sources (the
// manager's children). A cell sounds at most once between two pre-update passes; a player eating sounds at the
// player's position without that check.
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "world/IObjectUseListener.h"
#include "world/ObjectRawData.h"

namespace game {

class ObjectController;

// singleton(): the first manager to wake, while it lives; a later one still plays through its own sources.
class SoundDelegationManager : public Singleton<SoundDelegationManager, SingletonRule::FirstAwake>,
                               public IObjectUseListener {
public:
    void Start() override;
    void OnDestroy() override;

    // One clip once at a position on the next source of the round robin (a clip still sounding there goes on).
    void PlaySoundClip(engine::Vec3 position, const std::shared_ptr<engine::AudioClip>& clip, float volume);
    // A random clip of the record; false when nothing was played (no record, no clips, a missing clip).
    bool PlayObjectSound(engine::Vec3 position, const SoundUsageData* sound);
    // Every sound of its sources stops (their voices are let go) and the next one plays on the first source again.
    void StopSounds();

    // ---- event handlers
    void PreUpdate();
    void OnObjectCreated(ObjectController* object, bool instantiated);
    void PlayCreationSound(ObjectController* object, engine::Vec2Int cell);
    void PlayUsingSound(ObjectController* object, engine::Vec2Int cell);
    void PlayEatingSound(ObjectController* object, engine::Vec2Int cell);
    void PlayDecaySound(ObjectController* object, engine::Vec2Int cell);
    // The moments of a use of an object handed out (IObjectUseListener).
    void OnJustCreated(ObjectController* object, engine::Vec2Int cell) override { PlayCreationSound(object, cell); }
    void OnJustUsed(ObjectController* object, engine::Vec2Int cell) override { PlayUsingSound(object, cell); }
    void OnJustAte(ObjectController* object, engine::Vec2Int cell) override { PlayEatingSound(object, cell); }
    void OnAboutToDecay(ObjectController* object, engine::Vec2Int cell) override { PlayDecaySound(object, cell); }
    // A player's food change: a gain from a named food plays that food's eating sound at the player's position.
    void OnPlayerFoodChanged(engine::Vec3 playerPosition, int foodDelta, int eatenId);

    const std::vector<engine::AudioSource*>& audioSources() const { return m_audioSources; }
    int useNext() const { return m_useNext; }
    // Picks a clip index in [0, n); uniform by default (tests fix it).
    std::function<int(int n)> randomIndex;

private:
    void AwakeInstance() override { CollectSources(); }
    void AwakeBesideInstance() override { CollectSources(); }
    void CollectSources();
    void UniquePlayAtPos(engine::Vec2Int cell, const SoundUsageData& sound);

    std::vector<engine::AudioSource*> m_audioSources;
    int m_useNext = 0;
    std::set<std::pair<int, int>> m_allPositions;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
