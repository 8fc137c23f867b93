#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ComponentCast.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void LayoutGroup::Awake() { RectOf(&gameObject()); }
void ContentSizeFitter::Awake() { RectOf(&gameObject()); }

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& ch : gameObject().children()) {
        if (!ch->activeInHierarchy()) continue;
        if (auto* le = ch->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        if (auto* rt = ch->GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

Vec2 PreferredSizeOf(const GameObject& obj) {
    Vec2 p{0, 0};
    bool fromGroup = false;
    if (auto* g = obj.GetComponent<LayoutGroup>(); g && g->enabled()) {
        p = g->PreferredSize();
        fromGroup = true;
    }
    if (!fromGroup)
        for (auto* gr : obj.GetComponents<Graphic>()) {
            if (!gr->enabled()) continue;
            Vec2 s = gr->preferredSize();
            p.x = std::max(p.x, s.x);
            p.y = std::max(p.y, s.y);
        }
    if (auto* le = obj.GetComponent<LayoutElement>(); le && le->enabled()) {
        if (le->preferredWidth >= 0) p.x = le->preferredWidth;
        if (le->preferredHeight >= 0) p.y = le->preferredHeight;
    }
    return p;
}

void PlaceChild(RectTransform& child, float x, float y, Vec2 size) {
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    child.anchoredPosition = {x + child.pivot.x * size.x, -(y + (1 - child.pivot.y) * size.y)};
}

namespace {
float Flexible(const GameObject& o, bool vertical) {
    auto* le = o.GetComponent<LayoutElement>();
    if (!le || !le->enabled()) return 0;
    return std::max(0.f, vertical ? le->flexibleHeight : le->flexibleWidth);
}
}  // namespace

Vec2 LinearLayoutGroup::PreferredSize() const {
    auto kids = LayoutChildren();
    float along = 0, across = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        const GameObject& o = kids[i]->gameObject();
        Vec2 own = kids[i]->size();
        Vec2 pref = PreferredSizeOf(o);
        const float w = childControlWidth ? pref.x : own.x, h = childControlHeight ? pref.y : own.y;
        along += (m_vertical ? h : w) + (i ? spacing : 0);
        across = std::max(across, m_vertical ? w : h);
    }
    return m_vertical ? Vec2{across + padding.left + padding.right, along + padding.top + padding.bottom}
                      : Vec2{along + padding.left + padding.right, across + padding.top + padding.bottom};
}

void LinearLayoutGroup::Arrange() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    auto kids = LayoutChildren();
    const Rect r = rt->rect();
    const float availW = r.width - padding.left - padding.right, availH = r.height - padding.top - padding.bottom;
    const Vec2 share = alignmentShare();
    // Cross axis first (a text's preferred height depends on its width), then the sizes along the list.
    std::vector<Vec2> sizes;
    float total = 0, flexTotal = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i];
        Vec2 s = k->size();
        if (m_vertical) {
            if (childControlWidth) s.x = childForceExpandWidth ? availW : std::min(availW, PreferredSizeOf(k->gameObject()).x);
            k->SetSizeWithCurrentAnchors(true, s.x);
            if (childControlHeight) s.y = PreferredSizeOf(k->gameObject()).y;
        } else {
            if (childControlHeight) s.y = childForceExpandHeight ? availH : std::min(availH, PreferredSizeOf(k->gameObject()).y);
            k->SetSizeWithCurrentAnchors(false, s.y);
            if (childControlWidth) s.x = PreferredSizeOf(k->gameObject()).x;
        }
        sizes.push_back(s);
        total += (m_vertical ? s.y : s.x) + (i ? spacing : 0);
        flexTotal += Flexible(k->gameObject(), m_vertical);
    }
    // Room left over goes to flexible children, or to all when the main axis is forced to expand.
    const float room = (m_vertical ? availH : availW) - total;
    const bool expand = m_vertical ? (childControlHeight && childForceExpandHeight) : (childControlWidth && childForceExpandWidth);
    if (room > 0 && !kids.empty() && (flexTotal > 0 || expand)) {
        for (size_t i = 0; i < kids.size(); ++i) {
            const float f = flexTotal > 0 ? Flexible(kids[i]->gameObject(), m_vertical) / flexTotal : 1.f / kids.size();
            (m_vertical ? sizes[i].y : sizes[i].x) += room * f;
        }
        total += room;
    }
    float pos = m_vertical ? padding.top + std::max(0.f, availH - total) * share.y
                           : padding.left + std::max(0.f, availW - total) * share.x;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Vec2 s = sizes[i];
        if (m_vertical)
            PlaceChild(*kids[i], padding.left + (availW - s.x) * share.x, pos, s);
        else
            PlaceChild(*kids[i], pos, padding.top + (availH - s.y) * share.y, s);
        pos += (m_vertical ? s.y : s.x) + spacing;
    }
}

int GridLayoutGroup::Columns(size_t n) const {
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount: return count;
        case Constraint::FixedRowCount: return std::max(1, static_cast<int>((n + count - 1) / count));
        case Constraint::Flexible: break;
    }
    auto* rt = gameObject().GetComponent<RectTransform>();
    const float avail = rt ? rt->rect().width - padding.left - padding.right : cellSize.x;
    const float step = cellSize.x + spacing.x;
    return std::max(1, step > 0 ? static_cast<int>(std::floor((avail + spacing.x + 0.001f) / step)) : 1);
}

Vec2 GridLayoutGroup::PreferredSize() const {
    const size_t n = LayoutChildren().size();
    const int cols = std::max(1, std::min(Columns(n), static_cast<int>(std::max<size_t>(n, 1))));
    const int rows = n == 0 ? 0 : static_cast<int>((n + cols - 1) / cols);
    return {padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    auto kids = LayoutChildren();
    if (kids.empty()) return;
    const Rect r = rt->rect();
    const int cols = std::min(Columns(kids.size()), static_cast<int>(kids.size()));
    const int rows = static_cast<int>((kids.size() + cols - 1) / cols);
    const float bw = cols * cellSize.x + (cols - 1) * spacing.x, bh = rows * cellSize.y + (rows - 1) * spacing.y;
    const Vec2 share = alignmentShare();
    const float x0 = padding.left + (r.width - padding.left - padding.right - bw) * share.x;
    const float y0 = padding.top + (r.height - padding.top - padding.bottom - bh) * share.y;
    for (size_t i = 0; i < kids.size(); ++i) {
        const int c = static_cast<int>(i % cols), row = static_cast<int>(i / cols);
        PlaceChild(*kids[i], x0 + c * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize);
    }
}

namespace {

// An object's rectangle as the walk came to it (after its own fitting), for its children's sizes: the sums
// of rect() from its parent's, a level once. It stands while no listener of a size change has run since it
// was worked out: in a layout nothing else moves an object above the one being laid out (a fitter sizes its
// own object, a group places its children).
struct LaidOut {
    const RectTransform* rt = nullptr;
    Rect rect;
    uint64_t told = 0;
    bool Holds() const { return rt && told == RectTransform::sizeChangesTold(); }
};

// rt->size() now, from the parent's rectangle where the walk has it.
Vec2 SizeNow(const RectTransform& rt, const LaidOut* parent) {
    if (parent && parent->Holds() && !rt.canvasHere() && rt.parentRect() == parent->rt) return rt.SizeIn(parent->rect);
    return rt.size();
}

// The children a layout walks, as each level found them: one stack for the thread, each level putting its
// children on top and taking them off again. They are held by plain pointers while nothing but the layout has
// run (fitting, arranging and sizing change no tree); the first listener told of a size change (the one road
// by which other code runs in a layout, and may change or destroy what the walk still has to visit) holds
// every one of them first, so that each level still walks its children as it found them.
struct ChildWalk {
    GameObject* raw;
    std::shared_ptr<GameObject> held;
};
struct LayoutWalk {
    std::vector<ChildWalk> stack;
    size_t heldUpTo = 0;  // the entries below are held
};
LayoutWalk& ThisThreadsLayoutWalk() {
    static thread_local LayoutWalk walk;
    return walk;
}

void LayoutBelow(GameObject* obj, const LaidOut* parent);

void LayoutChildrenAsFound(const GameObject& obj, const LaidOut& here) {
    const auto& children = obj.children();
    if (children.empty()) return;
    LayoutWalk& walk = ThisThreadsLayoutWalk();
    const size_t base = walk.stack.size();
    struct Off {
        LayoutWalk& walk;
        size_t base;
        ~Off() {
            walk.stack.resize(base);
            walk.heldUpTo = std::min(walk.heldUpTo, base);
        }
    } off{walk, base};
    for (const auto& child : children) walk.stack.push_back({child.get(), nullptr});
    const size_t top = walk.stack.size();
    for (size_t i = base; i < top; ++i) LayoutBelow(walk.stack[i].raw, &here);
}

void LayoutBelow(GameObject* obj, const LaidOut* parent) {
    if (!obj || !obj->activeInHierarchy()) return;
    // The first fitter, group and rect transform of the object, in one pass (fitting and arranging add or remove
    // no component).
    ContentSizeFitter* f = nullptr;
    LayoutGroup* g = nullptr;
    RectTransform* own = nullptr;
    for (const auto& c : obj->components()) {
        if (c->destroyed()) continue;
        if (!own) own = ComponentCast::To<RectTransform>(c.get());
        if (!f) f = ComponentCast::To<ContentSizeFitter>(c.get());
        if (!g) g = ComponentCast::To<LayoutGroup>(c.get());
        if (f && g && own) break;
    }
    if (f && f->enabled())
        if (RectTransform* rt = own) {
            const Vec2 p = PreferredSizeOf(*obj);
            if (f->horizontalFit == ContentSizeFitter::Fit::PreferredSize) rt->SetSizeWithCurrentAnchors(true, p.x);
            if (f->verticalFit == ContentSizeFitter::Fit::PreferredSize) rt->SetSizeWithCurrentAnchors(false, PreferredSizeOf(*obj).y);
        }
    if (g && g->enabled()) g->Arrange();
    LaidOut here;
    if (RectTransform* rt = own) {
        here.told = RectTransform::sizeChangesTold();
        here.rect = rt->RectOfSize(SizeNow(*rt, parent));
        here.rt = rt;
    }
    // The children as they are now: a layout may change the tree.
    LayoutChildrenAsFound(*obj, here);
    // The object's own rect transform: the one found above while no listener has run since.
    RectTransform* rt = here.Holds() ? const_cast<RectTransform*>(here.rt) : obj->GetComponent<RectTransform>();
    if (rt) rt->CheckSizeChangeTo(SizeNow(*rt, parent));
}

}  // namespace

void LayoutTree(GameObject* obj) { LayoutBelow(obj, nullptr); }

void HoldLayoutWalk() {
    LayoutWalk& walk = ThisThreadsLayoutWalk();
    for (size_t i = walk.heldUpTo; i < walk.stack.size(); ++i)
        if (GameObject* o = walk.stack[i].raw) walk.stack[i].held = o->shared_from_this();
    walk.heldUpTo = walk.stack.size();
}

}  // namespace engine::ui
