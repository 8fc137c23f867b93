#pragma once
// Helpers on scene transforms.
#include "engine/Object.h"

namespace game {

struct TransformExtensions {
    // From the last child to the first: detach it, then destroy it.
    static void DestroyChildren(engine::GameObject* transform);
    // Local position (0, 0, 0), no rotation, scale (1, 1, 1).
    static void Reset(engine::GameObject* transform);
};

}  // namespace game
