#pragma once
// One authored place on a container's sprite where a contained object is shown.
#include "engine/Object.h"
#include "world/IResetable.h"

namespace game {

class ObjectController;

class ContainerSlotController : public engine::Component, public IResetable {
public:
    engine::Vec2 slotPos{};
    bool slotVert = false;  // the contained object stands turned

    void ResetInstance() override;

    ObjectController* contained() const;
    // The one way in and out of the slot: places o (or none) and answers what the slot held before.
    ObjectController* SetContained(ObjectController* o, bool snap = false);
    // The node that turns what the slot holds: made when the slot first holds something (none before; most
    // containers in view hold nothing).
    engine::GameObject* slotRotation() const;

private:
    void MakeSlotRotation();
    void Place();
    engine::Ref<ObjectController> m_contained;
    bool m_snapMotion = false;
    engine::Ref<engine::GameObject> m_slotRot;
};

}  // namespace game
