#pragma once
// Layout: vertical and horizontal lists and grids place their children (top left first, in sibling order);
// a content size fitter sizes its object to what its content prefers; a layout element overrides what a
// child prefers or keeps it out of the layout. Layout runs before pointer events and before drawing.
#include "engine/ui/RectTransform.h"

namespace engine::ui {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1, preferredHeight = -1;  // negative: not set
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    int childAlignment = 0;  // a TextAnchor value: 0 upper left .. 8 lower right
    Vec2 alignmentShare() const {  // x: 0 left .. 1 right; y: 0 top .. 1 bottom
        return {(childAlignment % 3) * 0.5f, (childAlignment / 3) * 0.5f};
    }

    void Awake() override;
    virtual void Arrange() = 0;
    virtual Vec2 PreferredSize() const = 0;
    // The children that take part, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;
};

// A list along one axis. The children get their preferred size along it (or keep their own size when the
// group does not control it) and fill the cross axis when forced to expand.
class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    void Arrange() override;
    Vec2 PreferredSize() const override;

protected:
    explicit LinearLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    bool m_vertical;
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) { childForceExpandHeight = false; }
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) { childForceExpandWidth = false; }
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    void Arrange() override;
    Vec2 PreferredSize() const override;
    int Columns(size_t n) const;
};

class ContentSizeFitter : public Component {
public:
    enum class Fit { Unconstrained, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained, verticalFit = Fit::Unconstrained;
    void Awake() override;
};

// What an object prefers: a layout element's numbers, else its layout group's, else its graphics'.
Vec2 PreferredSizeOf(const GameObject& obj);
// Lays out an object and everything below it.
void LayoutTree(GameObject* root);
// Holds every object a layout on this thread has yet to walk, before other code runs in it (the listeners of a
// size change): the walk keeps them by plain pointers until then.
void HoldLayoutWalk();
// Places a child with its top left corner at (x, y) from the parent's top left (y down), with a size.
void PlaceChild(RectTransform& child, float x, float y, Vec2 size);

}  // namespace engine::ui
