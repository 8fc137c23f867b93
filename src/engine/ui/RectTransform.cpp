/*
 * Works out sizes, rectangles and maps from the anchors whenever they are asked for, instead of
 * storing them. Both climb the parent chain and end at a root canvas, whose size comes from the
 * canvas itself; RectFrame does the same sums going down, from the parent's frame. SetSize and
 * SetCanvasPosition run the sums backwards, into sizeDelta and anchoredPosition. The size check at
 * the end compares with the last size seen, tells listeners, and raises a per-thread count by
 * which a layout walk knows that its rectangles may be stale.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

namespace {
// The root canvas of a UI sits on this object (a canvas inside another is an ordinary element).
const Canvas* RootCanvasOn(const RectTransform& rt, const GameObject& o) {
    const Canvas* c = rt.canvasHere();
    return c && CanvasOf(o.parent()) == nullptr ? c : nullptr;
}
}  // namespace

// A map that flattens the plane, such as one with a zero scale, has no inverse; the identity is
// returned for it, so callers never divide by zero.
Affine Affine::Inverse() const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::RotateScale(float degrees, Vec2 s) {
    const float r = degrees * kDeg2Rad;
    // Unturned (nearly every element): the cosine of +0 or -0 is 1 and its sine is itself, exactly.
    const float cs = r == 0 ? 1.f : std::cos(r), sn = r == 0 ? r : std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
}

// atan2 of a +0 or -0 over a positive number is that zero, exactly.
float Affine::rotationDegrees() const { return (b == 0 && a > 0 ? b : std::atan2(b, a)) * kRad2Deg; }
// The x scale is a length and so never negative; mirroring shows in the sign of y. A scale of (-2,
// 3) without rotation reads back as (2, -3), together with a half turn from rotationDegrees().
Vec2 Affine::scale() const {
    const float sx = std::sqrt(a * a + b * b);
    const float det = a * d - b * c;
    return {sx, sx > 1e-9f ? det / sx : 0};
}

RectTransform* RectOf(GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* r = obj->GetComponent<RectTransform>()) return r;
    return obj->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    // A parent without a rect transform is asked again at each call, so one added later is found;
    // a found one is kept while the parent stays the same object.
    if (p != m_parentSeen || (p && !m_parentRect)) {
        m_parentSeen = p;
        m_parentRect = p ? p->GetComponent<RectTransform>() : nullptr;
    }
    return m_parentRect;
}

bool RectTransform::IsRootCanvas() const { return RootCanvasOn(*this, gameObject()) != nullptr; }

Rect RectTransform::ParentRect() const {
    if (auto* c = RootCanvasOn(*this, gameObject())) {
        Vec2 s = c->canvasSize();
        // The canvas's rectangle is centred on the origin: 800 by 600 gives (-400, -300, 800,
        // 600).
        return Rect(-s.x / 2, -s.y / 2, s.x, s.y);
    }
    if (auto* p = parentRect()) return p->rect();
    // With no rectangle above, the anchors span nothing and the size is sizeDelta alone.
    return Rect(0, 0, 0, 0);
}

// With anchors 0 to 1, a parent 200 wide and a sizeDelta.x of -20, the width is 180.
Vec2 RectTransform::SizeIn(const Rect& pr) const {
    return {(anchorMax.x - anchorMin.x) * pr.width + sizeDelta.x, (anchorMax.y - anchorMin.y) * pr.height + sizeDelta.y};
}

Rect RectTransform::RectOfSize(Vec2 s) const { return Rect(-pivot.x * s.x, -pivot.y * s.y, s.x, s.y); }

Vec2 RectTransform::size() const {
    if (auto* c = RootCanvasOn(*this, gameObject())) return c->canvasSize();
    return SizeIn(ParentRect());
}

Rect RectTransform::rect() const { return RectOfSize(size()); }

// Solves SizeIn() for sizeDelta. On a root canvas this changes no rectangle, as size() takes the
// canvas's size there.
void RectTransform::SetSize(Vec2 s) {
    const Rect pr = ParentRect();
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * pr.width, s.y - (anchorMax.y - anchorMin.y) * pr.height};
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float value) {
    Vec2 s = size();
    (horizontal ? s.x : s.y) = value;
    SetSize(s);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {-(left + right), -(bottom + top)};
    // The pivot moves by the insets weighted by its place: left 10, right 30 and pivot 0.5 give 5
    // - 15 = -10, the middle of what remains.
    anchoredPosition = {left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y};
}

void RectTransform::Anchor(Vec2 at, Vec2 pivotAt, Vec2 position, Vec2 s) {
    anchorMin = anchorMax = at;
    pivot = pivotAt;
    anchoredPosition = position;
    sizeDelta = s;
}

Affine RectTransform::OwnMap() const {
    const GameObject& o = gameObject();
    const Vec3 sc = o.localScale();
    return Affine::RotateScale(o.localRotation(), {sc.x, sc.y});
}

// The anchor point is the pivot's share of the way between the anchors: in a parent from -100 to
// 100 with anchors 0 to 1, a pivot of 0.25 refers to -50. Rotation and scale come first, so they
// turn about the pivot.
Affine RectTransform::LocalIn(const Rect& pr, const Affine& own) const {
    // The pivot's place in the parent's units.
    const Vec2 anchorRef{pr.x + pr.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
                         pr.y + pr.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
    return Affine::Translate(anchorRef + anchoredPosition) * own;
}

Affine RectTransform::LocalToCanvas() const {
    const Affine own = OwnMap();
    // The climb ends here: a root canvas's pivot is the origin of canvas units, so its map has no
    // translation.
    if (RootCanvasOn(*this, gameObject())) return own;
    RectTransform* parent = parentRect();
    const Affine local = LocalIn(ParentRect(), own);
    return parent ? parent->LocalToCanvas() * local : local;
}

RectFrame RectFrame::Of(const GameObject& obj, const RectFrame* parent) {
    const auto* rt = obj.GetComponent<RectTransform>();
    // The empty frame lets children continue as parentRect() would have it, with an empty parent
    // rectangle and no map above them.
    if (!rt) return {};
    if (!parent || rt->IsRootCanvas()) return {rt, rt->rect(), rt->LocalToCanvas()};
    // As rect() and LocalToCanvas() work it out, the parent's rectangle and map taken from its frame.
    const Affine own = rt->OwnMap();
    const Rect pr = parent->rt ? parent->rect : Rect(0, 0, 0, 0);
    const Affine local = rt->LocalIn(pr, own);
    return {rt, rt->RectOfSize(rt->SizeIn(pr)), parent->rt ? parent->toCanvas * local : local};
}

void RectTransform::CanvasCorners(Vec2 out[4]) const {
    const Rect r = rect();
    const Affine m = LocalToCanvas();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.yMax()});
    out[2] = m.Apply({r.xMax(), r.yMax()});
    out[3] = m.Apply({r.xMax(), r.y});
}

Rect RectTransform::CanvasBounds() const {
    Vec2 c[4];
    CanvasCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vec2 CanvasPosition(const RectTransform& rt) { return rt.LocalToCanvas().Apply({0, 0}); }

Affine CanvasToParent(const RectTransform& rt) {
    const RectTransform* parent = rt.parentRect();
    return parent && RootCanvasOn(rt, rt.gameObject()) == nullptr ? parent->LocalToCanvas().Inverse() : Affine{};
}

void SetCanvasPosition(RectTransform& rt, Vec2 canvasPoint) {
    const Affine toParent = CanvasToParent(rt);
    // Subtracting two mapped points cancels the translation, leaving a pure offset in the parent's
    // units: under a parent scaled by 2, a move of 10 canvas units adds 5.
    const Vec2 delta = toParent.Apply(canvasPoint) - toParent.Apply(CanvasPosition(rt));
    rt.anchoredPosition += delta;
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
    // The point is taken into the element's own units, so a rotated element is tested against its
    // true outline, not its CanvasBounds().
    const Vec2 local = LocalToCanvas().Inverse().Apply(p);
    return rect().Contains(local);
}

}  // namespace engine::ui

namespace engine::ui {

namespace {
thread_local uint64_t t_sizeChangesTold = 0;
}  // namespace

uint64_t RectTransform::sizeChangesTold() { return t_sizeChangesTold; }

void RectTransform::CheckSizeChangeTo(Vec2 s) {
    if (s == m_lastSize) return;
    // The starting size of -1 marks an object not yet checked; its first size is recorded without
    // telling anyone.
    const bool first = m_lastSize.x < 0;
    m_lastSize = s;
    if (first) return;
    // Raised before the listeners run, so that a rectangle worked out earlier no longer counts as
    // current in any layout they start.
    ++t_sizeChangesTold;
    bool walkHeld = false;
    // The loop runs over a copy that shares ownership, since a listener may add or remove
    // components on this object.
    for (auto& c : std::vector<std::shared_ptr<Component>>(gameObject().components()))
        if (auto* l = dynamic_cast<RectChangeListener*>(c.get()); l && c->isActiveAndEnabled()) {
            // A listener may change the tree a layout is walking.
            if (!walkHeld) HoldLayoutWalk();
            walkHeld = true;
            l->OnRectTransformDimensionsChange();
        }
}

}  // namespace engine::ui
