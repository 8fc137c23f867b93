/*
 * Each record lives in a function-local slot that the first instance() call fills and
 * ResetInstance() empties, so the call after a reset builds a record with default fields.
 */
#include "players/PlayerDeathInfoManager.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<PlayerDeathInfoManager>& DeathSlot() {
    static std::unique_ptr<PlayerDeathInfoManager> s;
    return s;
}
std::unique_ptr<PlayerRejectionInfoManager>& RejectionSlot() {
    static std::unique_ptr<PlayerRejectionInfoManager> s;
    return s;
}
}  // namespace

PlayerDeathInfoManager& PlayerDeathInfoManager::instance() {
    if (!DeathSlot()) DeathSlot() = std::make_unique<PlayerDeathInfoManager>();
    return *DeathSlot();
}
// A reference taken from instance() before this call dangles afterwards, so fetch the record
// again.
void PlayerDeathInfoManager::ResetInstance() { DeathSlot().reset(); }

PlayerRejectionInfoManager& PlayerRejectionInfoManager::instance() {
    if (!RejectionSlot()) RejectionSlot() = std::make_unique<PlayerRejectionInfoManager>();
    return *RejectionSlot();
}
void PlayerRejectionInfoManager::ResetInstance() { RejectionSlot().reset(); }

}  // namespace game
