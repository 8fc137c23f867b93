#pragma once
// Sits on the node above a person's body part and moves that node with the person's age: a child's body sits lower.
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ObjectController;

class BodyOffsetController : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

    // The local position for an age (origins: the person's current part origins).
    static engine::Vec2 Offset(float age, engine::Vec2 bodyOrigin, engine::Vec2 headOrigin, engine::Vec2 frontFootOrigin);
    // Moves the node for the person's current age; nothing while the first child is missing or inactive.
    void Calculate();

private:
    void Link();

    engine::Ref<ObjectController> m_mainObj;
    engine::Ref<engine::GameObject> m_child;
    engine::Subscription m_aging;
};

}  // namespace game
