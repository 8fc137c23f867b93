/*
 * Decides when status and food records may be applied, and hands each record to its player's
 * matching Execute overload. Both kinds can depend on another player: the first check notes that
 * player's latest commit id, and later checks compare it with the id still pending there. This
 * keeps changes that touch two players in order.
 */
#include "players/PlayerRecords.h"

#include "players/PlayerController.h"
#include "players/PlayerManager.h"

namespace game {

// The dead count as joined, so a record naming a dead player does not wait for an arrival. Without
// a registry nobody is joined.
bool IsPlayerJoined(int id) {
    auto* mgr = PlayerManager::singleton();
    if (!mgr) return false;
    return mgr->FindIPlayer(id) != nullptr || mgr->IsPlayerDead(id);
}

// ---- readiness

bool PlayerStatusUpdate::IsReadyInFrame(PlayerController& target, bool first) {
    auto* mgr = PlayerManager::singleton();
    // The dependency is chosen once, on the first check: a player holding the target comes before
    // the responsible player.
    if (first) {
        dependantPlayer.reset();
        PlayerController* dependant = mgr ? mgr->FindHoldingParent(target) : nullptr;
        if (!dependant && responsibleId != -1 && mgr) dependant = mgr->GetRealPlayer(responsibleId);
        if (dependant) {
            dependantPlayer = engine::Ref<PlayerController>(dependant);
            dependancyCommitId = dependant->latestCommitId();
        }
    }
    const bool observing = mgr && mgr->isObserver();
    // A walking player other than the local one finishes the walk first, unless the record is
    // forced. While observing, the local player waits as well.
    if ((!target.isSelfPlayer() || observing) && target.speed() > 0 && !forced) return false;
    if (auto* dependant = dependantPlayer.get()) {
        if (!dependant->hasPendingCommit()) return true;
        // If 7 was noted, a pending 6 or 7 still blocks this record, while 8 lets it through. With
        // a dependency found, the join checks below are skipped.
        return dependant->pendingCommitId() > dependancyCommitId;
    }
    if (responsibleId != -1 && !IsPlayerJoined(responsibleId)) return false;
    // From -1 up the value is an object or nothing; -57 means player 57 is held, who must be known
    // first.
    if (holdingID >= -1) return true;
    return IsPlayerJoined(holdingID);
}

bool PlayerFoodUpdate::IsReadyInFrame(PlayerController&, bool first) {
    if (responsibleId == -1) return true;
    auto* mgr = PlayerManager::singleton();
    auto* responsible = mgr ? mgr->GetRealPlayer(responsibleId) : nullptr;
    // The player is looked up anew on every check, so a responsible player who is no longer there
    // does not block the record.
    if (!responsible) return true;
    if (first) dependancyCommitId = responsible->latestCommitId();
    if (responsible->hasPendingCommit()) return dependancyCommitId < responsible->pendingCommitId();
    return true;
}

// ---- application: each record calls its target's overload for its own type

void PlayerStatusUpdate::Execute(PlayerController& target) { target.Execute(*this); }
// The bodies look alike, but the type of *this picks the overload; one shared body in a base class
// would see only the base type.
void PlayerFoodUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerMoveUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerSpeechUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerNameUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerLineageUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerCurseLevelUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerHeatUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerDyingUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerDeathUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerEmotionUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerAnimationUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void PlayerOutOfRangeUpdate::Execute(PlayerController& target) { target.Execute(*this); }
void GraveCreationUpdate::Execute(PlayerController& target) { target.Execute(*this); }
// The session reads a life score at once; a committed one has no overload to reach.
void PlayerLifeScoreUpdate::Execute(PlayerController& target) {
    // Going through the base class makes the lookup pass by the controller's own Execute
    // overloads.
    static_cast<ChangeStream<PlayerController>&>(target).Execute(*this);
}

}  // namespace game
