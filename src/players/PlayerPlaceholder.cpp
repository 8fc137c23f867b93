/*
 * Keeps the few facts known about a player who is not shown. SyncFrom copies them from a live
 * PlayerController, and Commit then updates them from later records, choosing by each record's
 * dynamic type. Age is not stored as a running value: age() works it out from the last known age,
 * the time it was noted and the ageing rate. Death and grave records are passed on to
 * PlayerManager instead of being kept here.
 */
#include "players/PlayerPlaceholder.h"

#include <cmath>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/GridCells.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"

namespace game {

PlayerPlaceholder::PlayerPlaceholder(int playerId, WorldMap* map) : m_id(playerId), m_map(map) {}

// Without a current engine the clock reads 0, so GetTime is not called then.
double PlayerPlaceholder::Now() { return engine::Engine::HasCurrent() ? engine::GetTime().time() : 0.0; }

// With a last age of 20, a rate of 1/60 per second and 90 seconds gone by, this gives 21.5. A rate
// of 0 freezes the age.
float PlayerPlaceholder::age() const {
    if (m_ageRate > 0) return m_lastAge + static_cast<float>(Now() - m_createTime) * m_ageRate;
    return m_lastAge;
}

// False also when the object id is not positive or its prototype data cannot be found.
bool PlayerPlaceholder::isMaleCharacter() const {
    auto* objects = ObjectManager::singleton();
    const ObjectRawData* raw = objects && m_objectId > 0 ? objects->GetPrototypeRawData(m_objectId) : nullptr;
    return raw && raw->male;
}

std::string PlayerPlaceholder::relationToSelf() { return PlayerController::GetRelationToSelf(*this); }

void PlayerPlaceholder::SetDying(bool dying, DyingReason reason) {
    m_dying = dying;
    m_dyingReason = reason;
}

void PlayerPlaceholder::SyncFrom(const PlayerController& player) {
    m_objectId = player.objectId();
    m_ageRate = player.ageRate();
    m_lastAge = player.age();
    // Pairs the age just copied with the present moment, so that age() counts on from here.
    m_createTime = Now();
    m_dying = player.isDying();
    m_dyingReason = player.dyingReason();
    m_givenName = player.givenName();
    m_familyName = player.familyName();
    // Keeps "no name" apart from an empty name, which displayName() alone cannot tell;
    // hasDisplayName() can.
    if (player.hasName()) m_displayName = player.displayName();
    else m_displayName.reset();
    m_curseLevel = player.curseLevel();
    m_banishmentSeverity = player.banishmentSeverity();
    m_ancestorIds = player.m_ancestorIds;
}

// A record type without a branch here changes nothing, and a null change is ignored.
void PlayerPlaceholder::Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) {
    auto* record = change.get();
    if (!record) return;
    auto* mgr = PlayerManager::singleton();
    if (auto* s = dynamic_cast<PlayerStatusUpdate*>(record)) {
        m_objectId = s->displayId;
        // The record carries seconds per unit of age, so 60 becomes a rate of 1/60. Zero or a
        // non-finite value becomes 0, which avoids the division and stops the ageing.
        m_ageRate = (s->invAgeRate != 0 && std::isfinite(s->invAgeRate)) ? 1.0f / s->invAgeRate : 0.0f;
        if (std::isfinite(s->age)) m_lastAge = s->age;
        m_createTime = Now();
        m_banishmentSeverity = s->banishmentSeverity;
    } else if (auto* c = dynamic_cast<PlayerCurseLevelUpdate*>(record)) {
        m_curseLevel = c->curseLevel;
    } else if (auto* n = dynamic_cast<PlayerNameUpdate*>(record)) {
        const std::string lang = mgr ? mgr->selfFamilyLanguage() : std::string("en");
        m_displayName = CultureManager::ConvertNameFromServer(n->name, lang, m_familyName, m_givenName);
    } else if (auto* l = dynamic_cast<PlayerLineageUpdate*>(record)) {
        m_ancestorIds = l->ancestorIds;
    } else if (auto* d = dynamic_cast<PlayerDyingUpdate*>(record)) {
        m_dying = d->dying;
        m_dyingReason = d->sick ? DyingReason::Sickness : DyingReason::Wound;
    } else if (dynamic_cast<PlayerDeathUpdate*>(record)) {
        // The registry drops this placeholder: nothing of it may be touched afterwards.
        if (mgr) mgr->KillIPlayer(this);
    } else if (auto* g = dynamic_cast<GraveCreationUpdate*>(record)) {
        // The map may be gone by now; a zero anchor is used then.
        WorldMap* map = m_map.get();
        const engine::Vec2Int anchor = map ? map->anchor() : engine::Vec2Int{};
        const engine::Vec2Int grave = GridCell(g->posX, g->posY, anchor);
        if (mgr) mgr->CreateGraveInfo(grave.x, grave.y, this);
    }
}

}  // namespace game
