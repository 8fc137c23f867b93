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
    // What a collider of zero size on o answers: the bounds of o's renderer (o's position when it has none).
    static Rect RendererBounds(const GameObject& o);
};

class Physics2D {
public:
    // Colliders their owners make on first need, in the engine's order where they would have stood (made at
    // once). Before each query the queries tell them what it could find, so that every query answers as if
    // they had all been made at once.
    class LateColliders {
    public:
        virtual ~LateColliders() = default;
        // Makes every waiting collider, on an active node of the layers of mask and enabled as it would
        // stand, whose box (Collider2D::RendererBounds) touches box.
        virtual void MakeTouching(const Rect& box, uint32_t layerMask) = 0;
        // Makes every waiting collider in root and below it (on inactive nodes too when includeInactive).
        virtual void MakeBelow(const GameObject& root, bool includeInactive) = 0;
    };
    static void SetLateColliders(LateColliders* late);
    // Makes the waiting colliders in root and below it, for a caller that looks them up itself.
    static void MakeLateColliders(const GameObject& root, bool includeInactive);
    // Touching edges count.
    static bool Touches(const Rect& a, const Rect& b) {
        return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
    }

    // Every active and enabled collider on the layers of mask whose box overlaps the box centred on
    // center (touching edges count).
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, uint32_t layerMask = 0xffffffffu);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = 0xffffffffu);
    // The union of the boxes of the enabled colliders in an object and below it (none when there are none).
    static std::optional<Rect> MergedBounds(const GameObject& root, bool includeInactive = false);
};

}  // namespace engine
