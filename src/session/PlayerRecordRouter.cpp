/*
 * Takes decoded player records and hands each to the object that applies it: a shown player, a
 * placeholder, the registry or the score manager. The map router supplies the anchor that turns
 * server positions into grid cells. Every route looks its manager up at call time and drops the
 * record when there is none.
 */
#include "session/PlayerRecordRouter.h"

#include "core/perks/LifeScoreManager.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerPlaceholder.h"
#include "session/MapRecordRouter.h"
#include "world/GridCells.h"
#include "world/ObjectController.h"

namespace game {

void PlayerRecordRouter::RouteStatus(int playerId, std::shared_ptr<PlayerStatusUpdate> update) {
    auto* players = PlayerManager::singleton();
    if (!players || !update) return;
    PlayerController* p = players->GetRealPlayer(playerId);
    if (!p) {
        const engine::Vec2Int a = m_map.Anchor();
        // Worked out before anything is made, so that a malformed cell leaves no new player or
        // placeholder behind.
        const engine::Vec2Int dest = GridCell(update->destX, update->destY, a);
        if (players->IsFarFromSelf(dest)) {
            players->GetOrCreatePlaceholder(playerId, m_map.map())->Commit(update);
            return;
        }
        // The new player is put on its destination cell at once, then takes the same status below
        // like a player already shown.
        p = players->CreatePlayer(playerId, update->displayId, m_map.map(), update->age);
        p->gameObject().SetPosition({float(dest.x), float(dest.y), 0});
    }
    // A self player that is being played is left out; an observer's watched player is treated like
    // the others. Forced updates and players without speed skip this too.
    if ((!p->isSelfPlayer() || players->isObserver()) && p->speed() > 0 && !update->forced)
        p->TryTruncatePathToServerDest(update->destX, update->destY);
    p->Commit(std::move(update));
}

void PlayerRecordRouter::ToPlayer(int playerId, std::shared_ptr<DeferrableChange<PlayerController>> update) {
    auto* players = PlayerManager::singleton();
    IPlayerObject* p = players ? players->FindIPlayer(playerId) : nullptr;
    if (p) p->Commit(std::move(update));
}

void PlayerRecordRouter::ToSelf(std::shared_ptr<DeferrableChange<PlayerController>> update) {
    auto* players = PlayerManager::singleton();
    if (PlayerController* self = players ? players->selfPlayer() : nullptr) self->Commit(std::move(update));
}

void PlayerRecordRouter::RouteLifeScore(std::shared_ptr<PlayerLifeScoreUpdate> update) {
    if (!update) return;
    if (auto* scores = LifeScoreManager::singleton())
        scores->SetLifeScore(update->accumulatedScore);
    else
        engine::LogError("GameController found no LifeScoreManager: the life score update is dropped.");
}

void PlayerRecordRouter::SetFamilyLanguage(const std::string& familyLanguage) {
    if (auto* players = PlayerManager::singleton()) players->SetSelfFamilyLanguage(familyLanguage);
}

void PlayerRecordRouter::SetHomeMarker(int x, int y, bool type, bool remove) {
    auto* players = PlayerManager::singleton();
    if (!players) return;
    const engine::Vec2Int cell = GridCell(x, y, m_map.Anchor());
    if (remove) players->RemoveHomeMarkerPosition(cell.x, cell.y);
    else players->SetHomeMarkerPosition(cell.x, cell.y, type ? 1 : 0);
}

void PlayerRecordRouter::Apply(MonumentCallUpdate& update) {
    auto* players = PlayerManager::singleton();
    // A monument call marks the map for the self player alone, so without one there is nothing to
    // mark.
    if (!players || !players->selfPlayer()) return;
    const engine::Vec2Int cell = GridCell(update.posX, update.posY, m_map.Anchor());
    players->SetAncientHomeMarkerForSelf(cell.x, cell.y, update.monumentId);
}

void PlayerRecordRouter::Apply(GraveMoveUpdate& update) {
    auto* players = PlayerManager::singleton();
    if (!players) return;
    const engine::Vec2Int a = m_map.Anchor();
    // Both cells are converted before the registry is touched: a bad target cell leaves the grave
    // where it was.
    const engine::Vec2Int from = GridCell(update.srcPosX, update.srcPosY, a), to = GridCell(update.dstPosX, update.dstPosY, a);
    players->MoveGraveInfo(from.x, from.y, to.x, to.y);
}

}  // namespace game
