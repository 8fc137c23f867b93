/*
 * Players move between two maps here: CreatePlayer() puts a shown avatar in m_players and absorbs
 * its placeholder, ReplaceWithPlaceholder() goes the other way, and KillIPlayer() and
 * RemovePlayer() take entries out and can mark the id dead. Lookups that return an IPlayerObject
 * try the avatar first and fall back on the placeholder. The first avatar created becomes the self
 * player; its events run through m_relays into the Self handlers, which raise them again for
 * listeners that need not know which avatar is self. Reset() must run before another avatar can
 * become self.
 */
#include "players/PlayerManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameEventManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerPlaceholder.h"
#include "world/ClothingController.h"
#include "world/NudityController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/SoundDelegationManager.h"
#include "world/WorldMap.h"

namespace game {

using engine::Vec2;
using engine::Vec2Int;

void PlayerManager::AwakeInstance() {
    // The finder asks for singleton() on each call instead of capturing this, so it does not hold
    // on to a registry that has gone.
    IPlayerLookup::SetFinder([]() -> IPlayerLookup* { return singleton(); });
}

void PlayerManager::Start() {
    const std::string& first = GlobalSettingsManager::instance().firstLanguage();
    // An empty setting keeps the default "en"; SetSelfFamilyLanguage() ignores empty text too, so
    // the language is never blank.
    if (!first.empty()) m_selfFamilyLanguage = first;
}

void PlayerManager::OnDestroy() {
    // The relay handlers capture this, so they must not outlive the registry.
    m_relays.Clear();
}

void PlayerManager::InitSession(bool isObserver, bool enableBanish) {
    // Reset() leaves both flags and the family language as they are; they last until they are set
    // again.
    m_isObserver = isObserver;
    m_enableBanish = enableBanish;
}

void PlayerManager::SetSelfFamilyLanguage(const std::string& language) {
    if (!language.empty()) m_selfFamilyLanguage = language;
}

// ---------------------------------------------------------------- creation

PlayerController* PlayerManager::CreatePlayer(int playerId, int objectId, WorldMap* map, std::optional<float> age) {
    auto* objects = ObjectManager::singleton();
    // The game's nudity is told before the age: a hidden sensitive part is never made.
    const bool nudityInGame = GlobalSettingsManager::instance().nudityInGame();
    ObjectController* person = objects ? objects->CreateNewObject(objectId, map, false, age, nudityInGame) : nullptr;
    engine::GameObject* node = nullptr;
    if (person) {
        node = &person->gameObject();
        // Standing directly under the registry's object is what IsPlayerOnGround() tests for.
        node->SetParent(&gameObject(), false);
    } else {
        // An id that names no person still gives a player the session can address, only without looks.
        engine::LogError("[PlayerManager]: no person object " + std::to_string(objectId) + " for player " +
                         std::to_string(playerId));
        node = engine::GameObject::Create("Player " + std::to_string(playerId), &gameObject());
    }
    // A second avatar under an id already registered takes its place: the first one goes (it would stay in the
    // scene with no lookup finding it). The entry is the one this player is stored under, the id as given: a
    // negated id is stored so too, while a lookup by it finds the player it negates.
    if (auto it = m_players.find(playerId); it != m_players.end() && it->second) RemovePlayer(*it->second, false);

    auto* player = node->AddComponent<PlayerController>();
    if (person) {
        if (!node->GetComponent<ClothingController>()) node->AddComponent<ClothingController>();
        auto* nudity = node->GetComponent<NudityController>();
        if (!nudity) nudity = node->AddComponent<NudityController>();
        // Set even when the component was already on the node, which may still hold another
        // setting.
        nudity->SetNudity(nudityInGame);
    }
    // m_selfAssigned decides this, not m_selfPlayer: when the self avatar has gone, the next
    // player created must not become self.
    if (!m_selfAssigned) {
        m_selfAssigned = true;
        m_selfPlayer = engine::Ref<PlayerController>(player);
        // Subscribed before Init(), so changes that Init() raises already reach the self events.
        SubscribeRelays(*player);
    }
    player->Init(playerId, map);
    m_players[playerId] = engine::Ref<PlayerController>(player);
    // An id that comes back as a shown player no longer counts as dead.
    m_deadIds.erase(playerId);
    // The placeholder's state is copied after Init(), so Init() cannot overwrite it. Erasing the
    // placeholder then keeps allPlayerIds() from listing the id twice.
    if (auto it = m_placeholders.find(NormaliseId(playerId)); it != m_placeholders.end()) {
        player->SyncFrom(*it->second);
        m_placeholders.erase(it);
    }
    // The object sounds: a food gain plays the eaten food's sound at the player.
    player->SoundFoodGains();
    // Raised last, when lookups already find the player and it carries the placeholder's state.
    if (auto* events = GameEventManager::singleton()) events->playerBornEvent().Raise(player);
    return player;
}

void PlayerManager::SubscribeRelays(PlayerController& p) {
    m_relays.Clear();
    m_relays += p.foodChangeEvent.Subscribe(
        [this](PlayerController* pl, int delta, int food, int responsible) { SelfFoodChanged(pl, delta, food, responsible); });
    m_relays += p.heatChangeEvent().Subscribe([this](PlayerController* pl, float heat) { SelfHeatChanged(pl, heat); });
    m_relays += p.heldObjectChangeEvent().Subscribe(
        [this](PlayerController* pl, ObjectController* o) { SelfHeldObjectChanged(pl, o); });
    m_relays += p.heldPlayerChangeEvent().Subscribe(
        [this](PlayerController* pl, PlayerController* h) { SelfHeldPlayerChanged(pl, h); });
    m_relays += p.dyingEvent().Subscribe(
        [this](PlayerController* pl, bool dying, DyingReason r) { SelfDyingChanged(pl, dying, r); });
    m_relays += p.deathEvent().Subscribe([this](PlayerController* pl, float age, EDeathReason reason, int weapon) {
        SelfPlayerDead(pl, age, reason, weapon);
    });
    m_relays += p.companionEvent().Subscribe([this](ControlledObjectController* c) { SelfCompanionChanged(c); });
}

// ---------------------------------------------------------------- lookups

PlayerController* PlayerManager::GetRealPlayer(int id) const {
    // An id of -7 finds player 7. The result is also null when the entry remains but its avatar is
    // gone.
    auto it = m_players.find(NormaliseId(id));
    return it == m_players.end() ? nullptr : it->second.get();
}

PlayerPlaceholder* PlayerManager::GetPlaceholder(int id) const {
    auto it = m_placeholders.find(NormaliseId(id));
    return it == m_placeholders.end() ? nullptr : it->second.get();
}

PlayerPlaceholder* PlayerManager::GetOrCreatePlaceholder(int id, WorldMap* map) {
    // Normalised first, so the map key and the id given to the placeholder agree.
    id = NormaliseId(id);
    auto& slot = m_placeholders[id];
    if (!slot) slot = std::make_shared<PlayerPlaceholder>(id, map);
    return slot.get();
}

IMapPlayer* PlayerManager::FindMapPlayer(int id) const { return GetRealPlayer(id); }

IPlayerObject* PlayerManager::FindIPlayer(int id) const {
    if (auto* p = GetRealPlayer(id)) return p;
    return GetPlaceholder(id);
}

bool PlayerManager::IsPlayerDead(int id) const { return m_deadIds.count(NormaliseId(id)) != 0; }

std::vector<int> PlayerManager::allPlayerIds() const {
    std::vector<int> out;
    // Shown players come first, then placeholders, each group in ascending id order; entries whose
    // avatar is gone are skipped.
    for (auto& [id, ref] : m_players)
        if (ref) out.push_back(id);
    for (auto& [id, _] : m_placeholders) out.push_back(id);
    return out;
}

bool PlayerManager::GetPlayerName(int id, std::string& givenName, std::string& familyName) const {
    IPlayerObject* p = FindIPlayer(id);
    // Both names are overwritten even for an unknown id, so the caller's old text does not survive
    // a false result.
    givenName = p ? p->givenName() : std::string();
    familyName = p ? p->familyName() : std::string();
    return p != nullptr;
}

float PlayerManager::GetPlayerAge(int id) const {
    IPlayerObject* p = FindIPlayer(id);
    // -1 marks an unknown id, as it does in GetPlayerSeverity().
    return p ? p->age() : -1.0f;
}

int PlayerManager::GetPlayerSeverity(int id) const {
    IPlayerObject* p = FindIPlayer(id);
    return p ? p->banishmentSeverity() : -1;
}

PlayerController* PlayerManager::FindClosestRealPlayer(int x, int y, float distThreshold,
                                                       const std::vector<int>* excludedIds) const {
    PlayerController* best = nullptr;
    float bestDist = 0;
    for (auto& [id, ref] : m_players) {
        PlayerController* p = ref.get();
        if (!p) continue;
        // Excluded ids are compared with the map keys as given, without normalising. The self
        // player takes part unless it is listed.
        if (excludedIds && std::find(excludedIds->begin(), excludedIds->end(), id) != excludedIds->end()) continue;
        const Vec2Int c = p->GetGridPos(false);
        const float d = Vec2::Distance(Vec2(float(c.x), float(c.y)), Vec2(float(x), float(y)));
        // The threshold is inclusive: with 5, a player exactly 5 cells away still counts.
        if (d > distThreshold) continue;
        // The strict comparison leaves a tie with the player met first, which is the one with the
        // lowest id.
        if (!best || d < bestDist) {
            best = p;
            bestDist = d;
        }
    }
    return best;
}

PlayerController* PlayerManager::FindHoldingParent(const PlayerController& player) const {
    // The walk starts at the parent, so a player is never found to be holding itself.
    for (auto* o = player.gameObject().parent(); o; o = o->parent())
        if (auto* p = o->GetComponent<PlayerController>()) return p;
    return nullptr;
}

bool PlayerManager::IsPlayerOnGround(const PlayerController& player) const {
    return player.gameObject().parent() == gameObjectPtr();
}

bool PlayerManager::IsFarFromSelf(Vec2Int cell) const {
    PlayerController* self = selfPlayer();
    // With no self player there is nothing to measure from, so no cell is far.
    if (!self) return false;
    const Vec2Int s = self->GetGridPos(false);
    const float dx = float(cell.x - s.x), dy = float(cell.y - s.y);
    // One long axis settles it without the square root. An offset of (60, 60) passes neither axis
    // test but is about 84.9 cells away, so it is far; (50, 50) is about 70.7 and is not.
    return std::fabs(dx) >= kPlaceholderDistance || std::fabs(dy) >= kPlaceholderDistance ||
           std::sqrt(dx * dx + dy * dy) >= kPlaceholderDistance;
}

// ---------------------------------------------------------------- moving players between states

void PlayerManager::DropPlayer(PlayerController& player, int x, int y) {
    // The player leaves its carrier's object before it is snapped to the cell, so the carrier's
    // movement no longer takes it along.
    player.gameObject().SetParent(gameObjectPtr(), true);
    if (auto* o = player.ownObject()) o->ReconcileFlipState();
    player.SnapToGridPosition(float(x), float(y));
}

void PlayerManager::ReplaceWithPlaceholder(PlayerController& player) {
    const int id = player.playerId();
    GetOrCreatePlaceholder(id, player.worldMap());
    // This shared copy keeps the placeholder alive if a record committed below removes it from the
    // map.
    std::shared_ptr<PlayerPlaceholder> placeholder = m_placeholders[NormaliseId(id)];
    // The avatar's present state goes over first, because the queued records are changes on top of
    // it.
    placeholder->SyncFrom(player);
    std::shared_ptr<DeferrableChange<PlayerController>> record;
    // The queue is emptied here, before RemovePlayer(), which throws away whatever is still
    // queued.
    while (player.TryDequeuePendingCommit(record)) {
        // Records behind a death that the placeholder applied have no one left to apply to.
        if (GetPlaceholder(id) != placeholder.get()) continue;
        placeholder->Commit(record);
    }
    RemovePlayer(player, false);
}

void PlayerManager::KillIPlayer(IPlayerObject* p) {
    if (!p) return;
    if (PlayerController* real = p->real()) {
        RemovePlayer(*real, true);
        return;
    }
    // The id is read before the erase, which may destroy p.
    const int id = p->playerId();
    auto it = m_placeholders.find(NormaliseId(id));
    // Only the registered placeholder is erased; if p is an outdated one, its successor under the
    // same id stays. The id is marked dead either way.
    if (it != m_placeholders.end() && it->second.get() == p) m_placeholders.erase(it);
    m_deadIds.insert(id);
}

void PlayerManager::RemovePlayer(PlayerController& player, bool dead) {
    // Raised before anything is taken apart, so listeners can still look the player up and see
    // what it holds.
    playerGoneEvent.Raise(&player);
    if (PlayerController* carrier = FindHoldingParent(player)) {
        // The carrier has to let go so that it does not keep a player about to be recycled; the
        // drop cell hardly matters for an avatar that is leaving.
        carrier->DropHeldPlayer(0, 0);
    } else if (player.heldPlayer()) {
        // A carried player is put down on this player's cell first, since its object would
        // otherwise go away together with its carrier's.
        const Vec2Int c = player.GetGridPos(false);
        player.DropHeldPlayer(c.x, c.y);
    }
    const int id = player.playerId();
    // The entry goes only if it refers to this player or to nothing, so another avatar stored
    // under the same id is kept.
    if (auto it = m_players.find(id); it != m_players.end() && (it->second.get() == &player || !it->second))
        m_players.erase(it);
    if (dead) m_deadIds.insert(id);
    // Records still queued for the avatar have nothing left to apply to.
    std::shared_ptr<DeferrableChange<PlayerController>> record;
    while (player.TryDequeuePendingCommit(record)) {
    }
    auto* objects = ObjectManager::singleton();
    if (ObjectController* held = player.heldObject()) {
        // Cleared before recycling, so the player does not point at an object that has been given
        // back.
        player.SetHeldObjectField(nullptr);
        if (objects) objects->RecycleObject(held);
        else engine::GameObject::Destroy(&held->gameObject());
    }
    // CreatePlayer() keeps a ClothingController it finds on a person object, so the clothes come
    // off before that object is recycled.
    if (auto* clothing = player.clothing()) clothing->Clear();
    ObjectController* person = player.ownObject();
    // A player without a person object stands on a plain node, which is destroyed instead. The
    // caller must not use the player after this.
    if (person && objects) objects->RecycleObject(person);
    else engine::GameObject::Destroy(player.gameObjectPtr());
}

void PlayerManager::Reset() {
    while (!m_players.empty()) {
        // Each round starts again at begin(), because RemovePlayer() erases from the map and its
        // listeners may change it too.
        auto it = m_players.begin();
        PlayerController* p = it->second.get();
        if (!p) {
            m_players.erase(it);
            continue;
        }
        RemovePlayer(*p, true);
    }
    // The self state is cleared after the loop, so the self player's own removal is still relayed.
    // The next player created becomes self.
    m_selfPlayer.reset();
    m_selfAssigned = false;
    m_relays.Clear();
    m_placeholders.clear();
    // This has to follow the loop, which marks each removed player dead.
    m_deadIds.clear();
    m_homeMarkers.ClearAll();
    m_graveInfos.clear();
}

// ---------------------------------------------------------------- graves

void PlayerManager::CreateGraveInfo(int x, int y, IPlayerObject* p) {
    if (!p) return;
    // The details are read from p now, so call this while the player is still known. Nothing stops
    // two graves from sharing a cell.
    GraveInfo g;
    g.wdPos = {x, y};
    g.relationName = p->relationToSelf();
    g.playerId = p->playerId();
    g.playerName = p->displayName();
    g.displayId = p->objectId();
    g.ageAtDeath = p->age();
    m_graveInfos.push_back(std::move(g));
}

const GraveInfo* PlayerManager::GetGraveInfo(int x, int y) const {
    // The oldest grave on the cell wins. The pointer leads into the vector, so the next
    // CreateGraveInfo() or Reset() can invalidate it.
    for (auto& g : m_graveInfos)
        if (g.wdPos == Vec2Int(x, y)) return &g;
    return nullptr;
}

const GraveInfo* PlayerManager::GetGraveInfo(int playerId) const {
    for (auto& g : m_graveInfos)
        if (g.playerId == playerId) return &g;
    return nullptr;
}

void PlayerManager::MoveGraveInfo(int srcX, int srcY, int dstX, int dstY) {
    for (auto& g : m_graveInfos)
        if (g.wdPos == Vec2Int(srcX, srcY)) {
            g.wdPos = {dstX, dstY};
            // One call moves one grave, the oldest on the source cell; with none there, nothing
            // happens.
            return;
        }
}

// ---------------------------------------------------------------- home markers

void PlayerManager::SetHomeMarkerPosition(int x, int y, int type) {
    // Type 0 is a home marker and every other value a rebirth marker; ancient markers come only
    // from SetAncientHomeMarkerForSelf().
    m_homeMarkers.AddHomeLocation({x, y}, type == 0 ? HomeMarkerType::HomeMarker : HomeMarkerType::RebirthMarker);
}

void PlayerManager::RemoveHomeMarkerPosition(int x, int y) { m_homeMarkers.RmvHomeLocation({x, y}); }

void PlayerManager::SetAncientHomeMarkerForSelf(int x, int y, int monumentId) {
    // The marker is added before the checks below, which decide only whether a sound is played.
    m_homeMarkers.AddHomeLocation({x, y}, HomeMarkerType::AncientMarker);
    PlayerController* self = selfPlayer();
    auto* objects = ObjectManager::singleton();
    if (!self || !objects) return;
    const int original = objects->GetOriginalObjectId(monumentId);
    const ObjectRawData* raw = original >= 0 ? objects->GetPrototypeRawData(original) : nullptr;
    if (!raw || raw->creationSound.audioClips.empty() || raw->creationSound.audioClips[0].empty()) return;
    const Vec2Int s = self->GetGridPos(false);
    const Vec2 selfCell(float(s.x), float(s.y));
    // The sound plays 4 cells from the self player towards the monument, however far off that is.
    // With self at (10, 10) and the monument at (10, 60), the direction is (0, 1) and the sound
    // sits at (10, 14).
    const Vec2 toMonument = Vec2(float(x), float(y)) - selfCell;
    // A monument on the self cell sounds at the self cell (there is no direction to it).
    const Vec2 at = toMonument.SqrLength() > 0 ? selfCell + toMonument.Normalized() * 4.0f : selfCell;
    if (auto* sounds = SoundDelegationManager::singleton()) {
        sounds->PlayObjectSound({at.x, at.y, 0}, &raw->creationSound);
        return;
    }
    auto& audio = engine::AudioSystem::Get();
    // Without a SoundDelegationManager only the first clip is played, at the first volume, or at
    // full volume if none is listed.
    const float volume = raw->creationSound.volumeSettings.empty() ? 1.0f : raw->creationSound.volumeSettings[0];
    if (auto clip = audio.LoadClip(raw->creationSound.audioClips[0])) audio.PlayClipAtPoint(clip, {at.x, at.y, 0}, volume);
}

// ---------------------------------------------------------------- relays

void PlayerManager::SelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int) {
    if (!player) return;
    std::optional<std::string> description;
    // Only a gain from a known food gets a description; a loss, or a gain with food id 0, is
    // raised with null.
    if (foodDelta > 0 && foodId != 0)
        if (auto* objects = ObjectManager::singleton()) {
            const int original = objects->GetOriginalObjectId(foodId);
            if (const ObjectRawData* raw = original >= 0 ? objects->GetPrototypeRawData(original) : nullptr)
                description = raw->description;
        }
    // The description pointer refers to a local, so a listener that wants to keep the text must
    // copy it.
    selfFoodChangeEvent.Raise(player->foodStore(), player->foodCapacity(), foodDelta,
                              description ? &*description : nullptr);
}

void PlayerManager::SelfHeatChanged(PlayerController*, float heat) { selfHeatChangeEvent.Raise(heat); }
void PlayerManager::SelfHeldObjectChanged(PlayerController*, ObjectController* obj) {
    selfHeldObjectChangeEvent.Raise(obj);
}
void PlayerManager::SelfHeldPlayerChanged(PlayerController*, PlayerController* held) {
    selfHeldPlayerChangeEvent.Raise(held);
}
void PlayerManager::SelfDyingChanged(PlayerController*, bool dying, DyingReason reason) {
    selfDyingEvent.Raise(dying, reason);
}
void PlayerManager::SelfPlayerDead(PlayerController*, float ageOverride, EDeathReason reason, int weaponId) {
    // Unlike the other relays, this one goes out through GameEventManager, and the death is not
    // announced if there is none.
    if (auto* events = GameEventManager::singleton()) events->selfDeathEvent().Raise(ageOverride, reason, weaponId);
}
void PlayerManager::SelfCompanionChanged(ControlledObjectController* companion) {
    selfCompanionChangedEvent.Raise(companion);
}

}  // namespace game
