/*
 * Moves a content rectangle behind a view by changing its anchoredPosition. Drag and scroll events
 * set the position directly, while LateUpdate glides or springs it when no drag is on, measures
 * the drag's speed and reports changes. All of them go through SetContentPosition, which keeps a
 * disabled axis still. CalculateOffset, built on ContentBounds, is the shared measure of how far
 * the content has left an edge; it takes a trial move, so a position can be corrected before it is
 * applied.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// Moves like a critically damped spring: the rational expression approximates e to the power -x,
// and velocity carries over between calls. The floor on smoothTime keeps omega finite.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // A step that would pass the target stops on it: going from 0 to 10, a result of 10.5 becomes
    // 10 with the velocity cleared.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

void ScrollRect::Awake() { RectOf(&gameObject()); }

RectTransform* ScrollRect::view() const {
    if (auto* v = viewport.get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

// The content's corners in the view's units, moved by delta as a trial; the content itself stays
// put.
Rect ScrollRect::ContentBounds(Vec2 delta) const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return {};
    Vec2 corners[4];
    c->CanvasCorners(corners);
    const Affine inv = v->LocalToCanvas().Inverse();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : corners) {
        const Vec2 l = inv.Apply(p);
        x0 = std::min(x0, l.x);
        y0 = std::min(y0, l.y);
        x1 = std::max(x1, l.x);
        y1 = std::max(y1, l.y);
    }
    Rect b(x0 + delta.x, y0 + delta.y, x1 - x0, y1 - y0);
    // A content smaller than the view counts as the view's size, kept about its pivot.
    const Rect vr = v->rect();
    if (b.width < vr.width) {
        // In a view 200 wide, a content 120 wide gains 80: with pivot 0 all of it on the right,
        // with pivot 1 all on the left. The offset then lines up the edge on the pivot's side.
        const float ex = vr.width - b.width;
        b = Rect(b.x - ex * c->pivot.x, b.y, vr.width, b.height);
    }
    if (b.height < vr.height) {
        const float ey = vr.height - b.height;
        b = Rect(b.x, b.y - ey * c->pivot.y, b.width, vr.height);
    }
    return b;
}

// The shift that makes the content cover the view again, zero on an axis already covered. A view
// from 0 to 100 with content from 20 to 220 gives -20. The bounds are at least as large as the
// view, so one edge at most is open on an axis.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 off{};
    RectTransform* v = view();
    if (!v || !content || movementType == MovementType::Unrestricted) return off;
    const Rect vr = v->rect();
    const Rect b = ContentBounds(delta);
    if (horizontal) {
        if (b.x > vr.x) off.x = vr.x - b.x;
        else if (b.xMax() < vr.xMax()) off.x = vr.xMax() - b.xMax();
    }
    if (vertical) {
        if (b.y > vr.y) off.y = vr.y - b.y;
        else if (b.yMax() < vr.yMax()) off.y = vr.yMax() - b.yMax();
    }
    return off;
}

Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* v = view();
    if (!v || !content) return {};
    const Rect vr = v->rect();
    const Rect b = ContentBounds();
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        // Nothing to scroll on this axis, and the division below would be by zero or nearly so;
        // the answer is just one end or the other.
        if (contentSize <= viewSize + 0.001f) return viewMin > contentMin ? 1.f : 0.f;
        // A view from 0 to 100 over content from -50 to 250 gives 50 / 200 = 0.25.
        return (viewMin - contentMin) / (contentSize - viewSize);
    };
    return {axis(vr.x, vr.width, b.x, b.width), axis(vr.y, vr.height, b.y, b.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 n) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    const Rect vr = v->rect();
    const Rect b = ContentBounds();
    Vec2 pos = c->anchoredPosition;
    // The inverse of normalizedPosition(): for 0.25 in a view from 0 to 100 and content 300 wide,
    // the left edge belongs at -50, and the content moves by the difference. An axis that fits in
    // the view is left alone.
    if (b.width > vr.width) pos.x += (vr.x - (b.width - vr.width) * n.x) - b.x;
    if (b.height > vr.height) pos.y += (vr.y - (b.height - vr.height) * n.y) - b.y;
    SetContentPosition(pos);
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    c->anchoredPosition = p;
}

// A press stops a gliding content at once, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = view();
    if (!v || !content) return;
    // From where the press began, so that the content keeps under the finger.
    m_pointerStart = ScreenToLocal(*v, e.pressPosition);
    m_contentStart = content->anchoredPosition;
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = view();
    if (!m_dragging || !v || !content) return;
    const Vec2 local = ScreenToLocal(*v, e.position);
    // Measured from the start of the drag rather than added up event by event, so corrections at
    // an edge do not build up.
    Vec2 pos = m_contentStart + (local - m_pointerStart);
    const Vec2 off = CalculateOffset(pos - content->anchoredPosition);
    if (movementType == MovementType::Clamped) {
        pos += off;
    } else if (movementType == MovementType::Elastic) {
        // Pulled beyond an edge, the content follows less and less (rubber band).
        const Rect vr = v->rect();
        auto rubber = [](float overStretch, float viewSize) {
            // The pull shown stays below the view's size however far the finger goes: 50 units
            // beyond the edge of a view of 100 show as about 21.6.
            return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1 : 1);
        };
        if (off.x != 0) pos.x = pos.x + off.x - rubber(off.x, vr.width);
        if (off.y != 0) pos.y = pos.y + off.y - rubber(off.y, vr.height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { m_dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return;
    Vec2 d = e.scrollDelta * scrollSensitivity;
    // Without vertical scrolling, the wheel's vertical movement drives the horizontal axis.
    if (!vertical) d = {d.y, 0};
    Vec2 pos = content->anchoredPosition - Vec2(-d.x, d.y);
    // Only the clamped mode is corrected here; an elastic content may pass the edge, and
    // LateUpdate brings it back.
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition);
    SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Engine::Current().time().unscaledDeltaTime();
    // The speed below is a distance divided by dt, so a frame in which no time passed skips all
    // the movement.
    if (dt > 0) {
        const Vec2 off = CalculateOffset({});
        if (!m_dragging && (off.x != 0 || off.y != 0 || velocity.x != 0 || velocity.y != 0)) {
            Vec2 pos = c->anchoredPosition;
            for (int axis = 0; axis < 2; ++axis) {
                float& p = axis ? pos.y : pos.x;
                float& vel = axis ? velocity.y : velocity.x;
                const float o = axis ? off.y : off.x;
                if (movementType == MovementType::Elastic && o != 0) {
                    p = SmoothDamp(p, p + o, vel, elasticity, dt);
                    if (std::fabs(vel) < 1) vel = 0;
                } else if (inertia) {
                    // The rate is the share of speed left after one second, whatever the frame
                    // rate: 0.25 leaves half after half a second. Speeds under 1 unit a second are
                    // cut to zero, so that the glide ends.
                    vel *= std::pow(decelerationRate, dt);
                    if (std::fabs(vel) < 1) vel = 0;
                    p += vel * dt;
                } else {
                    vel = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                const Vec2 o2 = CalculateOffset(pos - c->anchoredPosition);
                pos += o2;
                // A glide that ran into an edge loses its speed on that axis and continues on the
                // other.
                if (o2.x != 0) velocity.x = 0;
                if (o2.y != 0) velocity.y = 0;
            }
            SetContentPosition(pos);
        }
        if (m_dragging && inertia && m_havePrev) {
            const Vec2 v = (c->anchoredPosition - m_prevPosition) / dt;
            // Blending evens out jerky pointer movement: at a dt of 0.02 the new speed counts for
            // a fifth. What is left at release drives the glide.
            velocity = Vec2::Lerp(velocity, v, std::min(1.f, dt * 10));
        }
    }
    // Compares positions, so moves made by other code are reported too; the first frame only
    // records where the content is.
    if (!m_havePrev || c->anchoredPosition != m_prevPosition) {
        if (m_havePrev) m_onValueChanged.Raise(normalizedPosition());
        // Read after the listeners have run, so a position they set counts as already reported.
        m_prevPosition = c->anchoredPosition;
        m_havePrev = true;
    }
}

}  // namespace engine::ui
