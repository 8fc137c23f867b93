/*
 * Plays the sounds of object events and of eating players. Start subscribes to the object
 * catalogue, and each object it announces gets this manager as a use listener; the listener calls
 * then lead through UniquePlayAtPos to PlayObjectSound, which picks a clip, and on to
 * PlaySoundClip, which picks the source. The set of cells that have sounded is shared by all four
 * object sounds and emptied at each pre-update.
 */
#include "world/SoundDelegationManager.h"

#include <random>

#include "core/PreUpdateManager.h"
#include "engine/Log.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"

namespace game {

namespace {

int UniformIndex(int n) {
    static std::mt19937 rng{std::random_device{}()};
    // The distribution includes both ends, hence n - 1; n must be at least 1, which
    // PlayObjectSound ensures by returning early on an empty clip list.
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

}  // namespace

void SoundDelegationManager::CollectSources() {
    m_audioSources = gameObject().GetComponentsInChildren<engine::AudioSource>(true);
    // A picker set before waking is kept.
    if (!randomIndex) randomIndex = UniformIndex;
}

void SoundDelegationManager::Start() {
    engine::Ref<SoundDelegationManager> self(this);
    if (auto* objects = ObjectManager::singleton())
        m_subs += objects->objectCreatedEvent.Subscribe([self](ObjectController* o, bool made) {
            if (auto* s = self.get()) s->OnObjectCreated(o, made);
        });
    else
        engine::LogError("SoundDelegationManager: no object catalogue in the scene; objects stay silent.");
    if (auto* pre = PreUpdateManager::singleton())
        m_subs += pre->preUpdateEvent().Subscribe([this] { PreUpdate(); });
    else
        engine::LogError("SoundDelegationManager: no pre-update manager in the scene; a cell sounds only once.");
}

void SoundDelegationManager::OnDestroy() {
    // The pre-update handler holds a plain this, so the subscriptions must end here, before the
    // manager is gone.
    m_subs.Clear();
}

void SoundDelegationManager::PlaySoundClip(engine::Vec3 position, const std::shared_ptr<engine::AudioClip>& clip,
                                           float volume) {
    if (m_audioSources.empty() || !clip) return;
    if (m_useNext >= int(m_audioSources.size())) m_useNext = 0;
    auto* source = m_audioSources[size_t(m_useNext)];
    source->gameObject().SetPosition(position);
    source->volume = volume;
    source->PlayOneShot(clip);
    // With three sources the index runs 0, 1, 2, 0, so a source is reused only after the others
    // have had their turn.
    m_useNext = (m_useNext + 1) % int(m_audioSources.size());
}

void SoundDelegationManager::StopSounds() {
    for (auto* source : m_audioSources)
        if (source) source->Stop();
    m_useNext = 0;
}

bool SoundDelegationManager::PlayObjectSound(engine::Vec3 position, const SoundUsageData* sound) {
    if (!sound || sound->audioClips.empty()) return false;
    const int n = int(sound->audioClips.size());
    int i = randomIndex ? randomIndex(n) : 0;
    // A replaced picker may return an index outside the list; the first clip is played then.
    if (i < 0 || i >= n) i = 0;
    auto clip = engine::AudioSystem::Get().LoadClip(sound->audioClips[size_t(i)]);
    if (!clip) return false;
    // The volume list may be shorter than the clip list: with three clips and one volume, clips 1
    // and 2 play at 1.
    const float volume = size_t(i) < sound->volumeSettings.size() ? sound->volumeSettings[size_t(i)] : 1.f;
    PlaySoundClip(position, clip, volume);
    return true;
}

// Without this call the set would only grow, and a cell that had sounded once would stay silent.
void SoundDelegationManager::PreUpdate() { m_allPositions.clear(); }

void SoundDelegationManager::OnObjectCreated(ObjectController* object, bool) {
    // The object's use listeners are dropped when it is reset for reuse; the catalogue raises this event again
    // for each hand-out, so every use of an instance is heard once.
    if (object) object->AddUseListener(this);
}

void SoundDelegationManager::PlayCreationSound(ObjectController* object, engine::Vec2Int cell) {
    if (object) UniquePlayAtPos(cell, object->rawData().creationSound);
}
void SoundDelegationManager::PlayUsingSound(ObjectController* object, engine::Vec2Int cell) {
    if (object) UniquePlayAtPos(cell, object->rawData().usingSound);
}
void SoundDelegationManager::PlayEatingSound(ObjectController* object, engine::Vec2Int cell) {
    if (object) UniquePlayAtPos(cell, object->rawData().eatingSound);
}
void SoundDelegationManager::PlayDecaySound(ObjectController* object, engine::Vec2Int cell) {
    if (object) UniquePlayAtPos(cell, object->rawData().decaySound);
}

// The key is the cell alone, not the kind of sound: if an object is created and another used on
// cell (4, 7) in the same pass, only the first is heard.
void SoundDelegationManager::UniquePlayAtPos(engine::Vec2Int cell, const SoundUsageData& sound) {
    const std::pair<int, int> key{cell.x, cell.y};
    if (m_allPositions.count(key)) return;
    // The cell is marked only after a successful play, so a record without clips does not block a
    // later sound there.
    if (PlayObjectSound({float(cell.x), float(cell.y), 0}, &sound)) m_allPositions.insert(key);
}

void SoundDelegationManager::OnPlayerFoodChanged(engine::Vec3 playerPosition, int foodDelta, int eatenId) {
    if (foodDelta <= 0 || eatenId <= 0) return;
    auto* objects = ObjectManager::singleton();
    if (!objects) return;
    // The id comes from the server: one that names nothing is logged by the catalogue and plays nothing.
    const int original = objects->GetOriginalObjectId(eatenId);
    // The sound is read from the prototype of the original id, so no live instance of the food is
    // needed.
    if (original < 0) return;
    if (const auto* data = objects->GetPrototypeRawData(original)) PlayObjectSound(playerPosition, &data->eatingSound);
}

}  // namespace game
