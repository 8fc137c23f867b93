/*
 * Turns an age into a head shift by linear ramps, with no shift from 20 to 40.
 */
#include "world/HeadOffsetController.h"

#include <algorithm>

namespace game {

engine::Vec2 HeadOffsetController::Offset(float a, engine::Vec2 body, engine::Vec2 head, engine::Vec2 frontFoot) {
    if (a < 0) return {0, 0};
    if (a < 20) return {0, -((20 - a) / 20 * 0.6f * (head.y - body.y))};
    if (a < 40) return {0, 0};
    // Age 50 gives 0.5; from 60 on it stays 1.
    const float e = (std::min(60.0f, a) - 40) / 20;
    return {(frontFoot.x - head.x) * 2 * e, -((head.y - body.y) * 0.35f * e)};
}

}  // namespace game
