/*
 * Turns an element's local rectangle into screen quads and bounds, and tests canvas points against
 * it, taking the rectangle and map from the walk's frame where that belongs to the same element.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

void UiDrawContext::Quad(const RectTransform& rt, const Rect& local, const Texture* texture, const Rect& src,
                         Color color, BlendMode blend) const {
    if (!renderer) return;
    const Affine m = toScreen * ToCanvas(rt);
    const Vec2 sc = m.scale();
    DrawQuad q;
    q.texture = texture;
    q.src = src;
    // Placed by its centre, with the pivot in the middle, so that the rotation turns the quad
    // about the mapped centre.
    q.center = m.Apply(local.center());
    q.size = {local.width * std::fabs(sc.x), local.height * std::fabs(sc.y)};
    q.pivot = {0.5f, 0.5f};
    q.rotation = m.rotationDegrees();
    q.color = color * tint;
    q.color.a *= alpha;
    q.blend = blend;
    if (q.color.a <= 0 || q.size.x <= 0 || q.size.y <= 0) return;
    renderer->Draw(q);
}

// All four corners are mapped, since under rotation any of them can be the outermost; the result
// is the upright box around them.
Rect UiDrawContext::ScreenBounds(const RectTransform& rt) const {
    // The corners as CanvasCorners gives them.
    const Rect r = RectOf(rt);
    const Affine m = ToCanvas(rt);
    const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                       m.Apply({r.xMax(), r.y})};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : c) {
        Vec2 s = toScreen.Apply(p);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Graphic::Awake() { RectOf(&gameObject()); }

bool Graphic::Raycast(Vec2 canvasPoint, const RectFrame& frame) const {
    auto* rt = rectTransform();
    if (!rt) return false;
    // A frame of another rect transform, or an empty one, says nothing about this element, so its
    // own map is used.
    if (frame.rt != rt) return rt->ContainsCanvasPoint(canvasPoint);
    // As ContainsCanvasPoint, with the frame's map and rectangle.
    return frame.rect.Contains(frame.toCanvas.Inverse().Apply(canvasPoint));
}

void RectMask2D::Awake() { RectOf(&gameObject()); }

}  // namespace engine::ui
