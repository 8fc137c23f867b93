#pragma once
// One companion creature driven by the server: the change stream that applies its records in order.
#include "core/ChangeStream.h"
#include "world/ObjectChanges.h"

namespace game {

class ControlledObjectController : public ChangeStream<ControlledObjectController> {
public:
    using ChangeStream<ControlledObjectController>::Execute;

    int instanceId() const { return m_instanceId; }
    void SetInstanceId(int id) { m_instanceId = id; }

    // ---- one overload per record type that reaches the creature
    void Execute(ObjectMoveBegin& change);
    void Execute(ObjectMoveEnd& change);
    void Execute(ObjectSpawned& change);
    void Execute(ObjectTransition& change);
    void Execute(ObjectNamed& change);
    void Execute(ObjectAbilities& change);
    void Execute(ObjectSatiety& change);
    void Execute(ControlledObjectUpdate& change);

private:
    int m_instanceId = 0;
};

}  // namespace game
