#pragma once
// Sits on the node above a person's head part and moves that node with the person's age: a child's head sits lower, an old person's head moves forward and down.
#include "world/AgeOffsetController.h"

namespace game {

class HeadOffsetController : public AgeOffsetController {
public:
    // The local position for an age (origins: the person's current part origins).
    static engine::Vec2 Offset(float age, engine::Vec2 bodyOrigin, engine::Vec2 headOrigin, engine::Vec2 frontFootOrigin);

protected:
    engine::Vec2 OffsetFor(float age, engine::Vec2 bodyOrigin, engine::Vec2 headOrigin,
                           engine::Vec2 frontFootOrigin) const override {
        return Offset(age, bodyOrigin, headOrigin, frontFootOrigin);
    }
};

}  // namespace game
