#pragma once
// The rectangle of a UI object inside its parent's rectangle: anchors (0..1 of the parent, y up), a pivot
// (0..1 of its own rectangle), a size added to the anchors' span, and the pivot's position from the anchor
// point. The object's local rotation (degrees about z) and scale apply about the pivot. Everything is in
// canvas units; the canvas maps them to screen pixels.
#include <cstdint>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

class Canvas;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
                b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const;
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine RotateScale(float degrees, Vec2 s);
    float rotationDegrees() const;
    Vec2 scale() const;
};

// Components told when their object's rectangle changes size (found as the UI lays out, once a frame).
class RectChangeListener {
public:
    virtual ~RectChangeListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // The rectangle about the pivot, in its own units: (-pivot * size, size).
    Rect rect() const;
    Vec2 size() const;
    void SetSize(Vec2 size);  // keeps the anchors; sets sizeDelta so that the rectangle has this size
    void SetSizeWithCurrentAnchors(bool horizontal, float value);
    // Stretch to the parent's whole rectangle (with insets left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Anchored at one point of the parent (anchorMin = anchorMax = at) with the given pivot.
    void Anchor(Vec2 at, Vec2 pivotAt, Vec2 position, Vec2 size);

    // Own units to the canvas's units.
    Affine LocalToCanvas() const;
    // The four corners in canvas units (bottom left, top left, top right, bottom right).
    void CanvasCorners(Vec2 out[4]) const;
    Rect CanvasBounds() const;  // axis-aligned bounds of the corners
    bool ContainsCanvasPoint(Vec2 p) const;

    // The parent's rectangle (the canvas's for a child of the canvas).
    Rect ParentRect() const;
    RectTransform* parentRect() const;

    const Canvas* canvasHere() const { return m_canvas; }

    // Tells the listeners on this object when the size differs from the last check.
    void CheckSizeChange() { CheckSizeChangeTo(size()); }
    // The same with the size that size() gives now, worked out by the caller.
    void CheckSizeChangeTo(Vec2 sizeNow);
    // How many times listeners were told of a size change on this thread: what they do may move any rectangle,
    // so a rectangle worked out before stands only while this count is the same.
    static uint64_t sizeChangesTold();

    // Whether this is the rect transform of a root canvas (its rectangle is the canvas's).
    bool IsRootCanvas() const;
    // The pieces of rect() and LocalToCanvas() below a root canvas: the size within the parent's rectangle,
    // the rectangle of a size about the pivot, the rotation and scale about the pivot, and the map into the
    // parent's units.
    Vec2 SizeIn(const Rect& parentRect) const;
    Rect RectOfSize(Vec2 size) const;
    Affine OwnMap() const;
    Affine LocalIn(const Rect& parentRect, const Affine& own) const;

private:
    friend class Canvas;
    Vec2 m_lastSize{-1, -1};
    Canvas* m_canvas = nullptr;  // the canvas on this object, if any
    // The parent's rect transform, looked up again when the parent changes.
    mutable const GameObject* m_parentSeen = nullptr;
    mutable RectTransform* m_parentRect = nullptr;
};

// Where an object's rect transform lies, worked out from its parent's as a walk down a canvas comes to it:
// the very sums of rect() and LocalToCanvas() (which go up to the canvas for each element), a level once.
// It holds while no rect transform, pose or canvas above it changes.
struct RectFrame {
    const RectTransform* rt = nullptr;  // the object's rect transform; null: it has none
    Rect rect;                          // rt->rect()
    Affine toCanvas;                    // rt->LocalToCanvas()

    // The frame of an object, its parent's frame given (null: the walk starts at this object).
    static RectFrame Of(const GameObject& obj, const RectFrame* parent);
};

// The rect transform of an object, added when it has none.
RectTransform* RectOf(GameObject* obj);

// Where an object's pivot lies in canvas units.
Vec2 CanvasPosition(const RectTransform& rt);
// Moves an object (its anchors kept) so that its pivot lies at a canvas point.
void SetCanvasPosition(RectTransform& rt, Vec2 canvasPoint);
// Canvas units into the units of an object's parent (the frame in which its own position and rotation apply,
// mirroring and scale included); the identity for a root.
Affine CanvasToParent(const RectTransform& rt);

}  // namespace engine::ui
