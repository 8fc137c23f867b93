/*
 * Lowers a child's body by up to 0.75 of body.y, fading linearly to none at age 20: at age 10 with
 * body.y 0.4 the shift is -0.15.
 */
#include "world/BodyOffsetController.h"

namespace game {

engine::Vec2 BodyOffsetController::Offset(float a, engine::Vec2 body, engine::Vec2, engine::Vec2) {
    if (a >= 0 && a < 20) return {0, -((20 - a) / 20 * 0.75f * body.y)};
    return {0, 0};
}

}  // namespace game
