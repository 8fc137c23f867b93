/*
 * Passes each creature record to the controller with its InstanceId. Updates and spawns may create
 * that controller through the ControlledObjectManager, while the other records are dropped when
 * the id is unknown. Updates and spawns also tie the creature to the self player when the owner
 * matches, and a despawn undoes that tie before the creature is destroyed.
 */
#include "session/CreatureRecordRouter.h"

#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "session/MapRecordRouter.h"
#include "world/ControlledObjectController.h"

namespace game {

// Logs on each call that finds no registry and then returns null, so callers must test the result.
ControlledObjectManager* CreatureRecordRouter::creatures() const {
    auto* registry = ControlledObjectManager::singleton();
    if (!registry) engine::LogError("GameController: the scene has no ControlledObjectManager");
    return registry;
}

ControlledObjectController* CreatureRecordRouter::FindCreature(int instanceId) const {
    return ControlledObjectManager::FindByInstanceId(instanceId);
}

// Only sets the companion; clearing it is left to the despawn. If the self player does not exist
// yet nothing is linked, and a later update with the same owner tries again.
void CreatureRecordRouter::CompanionTest(ControlledObjectController& creature, int ownerId) {
    auto* players = PlayerManager::singleton();
    auto* self = players ? players->selfPlayer() : nullptr;
    if (self && self->playerId() == ownerId) self->SetCompanion(&creature);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectUpdate> update) {
    if (!update) return;
    for (auto& change : update->changes) {
        if (!change) continue;
        auto* creature = FindCreature(change->InstanceId);
        if (!creature) {
            auto* registry = creatures();
            // Without a registry nothing can be created, so the rest of the batch is dropped too.
            // Otherwise a known id goes straight to its controller, and an unknown one is created
            // first and then receives the same change.
            if (!registry) return;
            creature = registry->CreateControlledObject(change->InstanceId, change->DisplayId, change->Name,
                                                        m_map.map());
        }
        CompanionTest(*creature, change->OwnerId);
        creature->Commit(change);
    }
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectSpawned> change) {
    auto* registry = creatures();
    if (!change || !registry) return;
    // Creates without looking the id up first, unlike the update above.
    auto* creature = registry->CreateControlledObject(change->InstanceId, change->DisplayId, change->Name, m_map.map());
    creature->Commit(change);
    CompanionTest(*creature, change->OwnerId);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectMoveBegin> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Commit(change);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectMoveEnd> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Commit(change);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectDespawned> change) {
    auto* creature = change ? FindCreature(change->InstanceId) : nullptr;
    if (!creature) return;
    auto* players = PlayerManager::singleton();
    // The player holds a plain pointer to its companion, so it must be cleared before the object
    // is destroyed; otherwise it would point at a dead creature.
    if (auto* self = players ? players->selfPlayer() : nullptr; self && self->companion() == creature)
        self->SetCompanion(nullptr);
    if (auto* registry = creatures()) registry->DestroyControlledObject(change->InstanceId);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectTransition> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectNamed> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectAbilities> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void CreatureRecordRouter::Route(std::shared_ptr<ObjectSatiety> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

}  // namespace game
