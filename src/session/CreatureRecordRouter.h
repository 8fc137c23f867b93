#pragma once
// The session's room for companion-creature records: spawns, full updates and moves go through the creature's
// stream; despawns and the other changes act at once. A change for a creature the scene's registry does not
// hold is dropped, except a full update, which makes the creature. A creature the self player owns becomes its
// companion.
#include <memory>

#include "world/ObjectChanges.h"

namespace game {

class ControlledObjectController;
class ControlledObjectManager;
class MapRecordRouter;

class CreatureRecordRouter {
public:
    explicit CreatureRecordRouter(const MapRecordRouter& map) : m_map(map) {}

    void Route(std::shared_ptr<ObjectUpdate> update);
    void Route(std::shared_ptr<ObjectSpawned> change);
    void Route(std::shared_ptr<ObjectMoveBegin> change);
    void Route(std::shared_ptr<ObjectMoveEnd> change);
    void Route(std::shared_ptr<ObjectDespawned> change);
    void Route(std::shared_ptr<ObjectTransition> change);
    void Route(std::shared_ptr<ObjectNamed> change);
    void Route(std::shared_ptr<ObjectAbilities> change);
    void Route(std::shared_ptr<ObjectSatiety> change);

private:
    // The scene's creature registry (an error is logged when the scene has none).
    ControlledObjectManager* creatures() const;
    // The registered creature of a change, or none (the change is then dropped).
    ControlledObjectController* FindCreature(int instanceId) const;
    // Links the creature as the self player's companion when the self player owns it.
    void CompanionTest(ControlledObjectController& creature, int ownerId);

    const MapRecordRouter& m_map;
};

}  // namespace game
