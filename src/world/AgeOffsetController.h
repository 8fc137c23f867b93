#pragma once
// The base of the components that sit on the node above one of a person's parts and move that node with the
// person's age. A derived class gives the offset for an age from the person's current part origins.
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ObjectController;

class AgeOffsetController : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

    // Moves the node for the person's current age; nothing while the first child is missing or inactive.
    void Calculate();

protected:
    virtual engine::Vec2 OffsetFor(float age, engine::Vec2 bodyOrigin, engine::Vec2 headOrigin,
                                   engine::Vec2 frontFootOrigin) const = 0;

private:
    void Link();

    engine::Ref<ObjectController> m_mainObj;
    engine::Ref<engine::GameObject> m_child;
    engine::Subscription m_aging;
};

}  // namespace game
