#pragma once
// Hit testing in the plane: axis-aligned box colliders on object layers, and overlap queries that return
// every hit in a fixed order (the order the colliders were added), so that "what is under this point" gives
// the same answer on every run.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Collider2D : public Component {
public:
    // The box about the object's position (scaled with the object). A zero size takes the bounds of the
    // object's renderer instead.
    Vec2 offset{};
    Vec2 size{};
    bool isTrigger = false;

    Rect WorldBounds() const;
};

class Physics2D {
public:
    // Every active and enabled collider on the layers of mask whose box overlaps the box centred on
    // center (touching edges count).
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, uint32_t layerMask = 0xffffffffu);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = 0xffffffffu);
    // The union of the boxes of the enabled colliders in an object and below it (none when there are none).
    static std::optional<Rect> MergedBounds(const GameObject& root, bool includeInactive = false);
};

}  // namespace engine
