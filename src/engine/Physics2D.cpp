/*
 * Works out the world boxes of colliders and answers overlap queries by testing each active
 * collider against a box. Queries first let the registered LateColliders make what they could
 * find, then walk the colliders, so the new ones are seen in the same call.
 */
#include "engine/Physics2D.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"

namespace engine {

Rect Collider2D::RendererBounds(const GameObject& o) {
    if (auto* r = o.GetComponent<Renderable>()) return r->WorldBounds();
    return Rect(o.position().x, o.position().y, 0, 0);
}

Rect Collider2D::WorldBounds() const {
    const GameObject& o = gameObject();
    if (size.x == 0 && size.y == 0) return RendererBounds(o);
    const Vec3 s = o.lossyScale();
    const Vec3 c = o.TransformPoint(Vec3(offset, 0));
    // A mirrored object has a negative scale; the absolute value keeps the box positive: size 2 at
    // scale -3 is 6 wide.
    const float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    return Rect(c.x - w / 2, c.y - h / 2, w, h);
}

namespace {
// Not owned here; whoever registers it must reset it to null before destroying it.
Physics2D::LateColliders* g_late = nullptr;
}  // namespace

void Physics2D::SetLateColliders(LateColliders* late) { g_late = late; }

void Physics2D::MakeLateColliders(const GameObject& root, bool includeInactive) {
    if (g_late) g_late->MakeBelow(root, includeInactive);
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, uint32_t layerMask) {
    const Rect box(center.x - size.x / 2, center.y - size.y / 2, size.x, size.y);
    if (g_late) g_late->MakeTouching(box, layerMask);
    std::vector<Collider2D*> hits;
    Engine::Current().ForEachActive<Collider2D>([&](Collider2D* c) {
        // Layer 3 needs bit 3 of the mask (value 8); the & 31 keeps the shift within 32 bits.
        if (!((layerMask >> (c->gameObject().layer() & 31)) & 1u)) return;
        if (Touches(c->WorldBounds(), box)) hits.push_back(c);
    });
    return hits;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, uint32_t layerMask) {
    // A box of no size still hits, because Touches counts equal edges.
    return OverlapBoxAll(point, {0, 0}, layerMask);
}

std::optional<Rect> Physics2D::MergedBounds(const GameObject& root, bool includeInactive) {
    std::optional<Rect> out;
    MakeLateColliders(root, includeInactive);
    for (Collider2D* c : root.GetComponentsInChildren<Collider2D>(includeInactive)) {
        if (!c->enabled()) continue;
        Rect b = c->WorldBounds();
        // The first box starts the union, so the world origin is not drawn into it.
        if (!out) {
            out = b;
            continue;
        }
        const float x0 = std::min(out->x, b.x), y0 = std::min(out->y, b.y);
        const float x1 = std::max(out->xMax(), b.xMax()), y1 = std::max(out->yMax(), b.yMax());
        out = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    return out;
}

}  // namespace engine
