/*
 * Converts between screen pixels and canvas units, and works out what nested groups and canvases
 * give an object. Conversions go through one scale factor and the canvas origin, both derived from
 * the current screen size, so a resize takes effect at the next call. The group and canvas queries
 * walk up the parents each time and keep nothing.
 */
#include "engine/ui/Canvas.h"

#include <array>
#include <bit>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Canvas::OnDestroy() {
    // Cleared only if it still points here, so another canvas set on the same rect transform is
    // left alone.
    if (auto* rt = gameObject().GetComponent<RectTransform>(); rt && rt->m_canvas == this) rt->m_canvas = nullptr;
}

void Canvas::Awake() {
    RectOf(&gameObject())->m_canvas = this;
    UiSystem::Get();  // canvases are laid out, drawn and take pointers through it
}

Vec2Int Canvas::ScreenSize() {
    auto& eng = Engine::Current();
    if (auto* r = eng.renderer()) return r->outputSize();
    return {eng.config().width, eng.config().height};
}

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1;
    return ScaleFor(ScreenSize());
}

float Canvas::ScaleFor(Vec2Int s) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1;
    // Sizes of zero or less have no usable logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1;
    // The same bits of the settings and the same screen give the same scale.
    using Bits = std::array<uint32_t, 3>;
    const Bits now{std::bit_cast<uint32_t>(referenceResolution.x), std::bit_cast<uint32_t>(referenceResolution.y),
                   std::bit_cast<uint32_t>(matchWidthOrHeight)};
    const Bits kept{std::bit_cast<uint32_t>(m_scaleReference.x), std::bit_cast<uint32_t>(m_scaleReference.y),
                    std::bit_cast<uint32_t>(m_scaleMatch)};
    if (m_scaleKnown && s.x == m_scaleScreen.x && s.y == m_scaleScreen.y && now == kept) return m_scale;
    // Between the width and the height ratio, in log space.
    const float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    // With a 1280x720 reference, a 2560x720 screen gives lw = 1 and lh = 0; a match of 0.5 then
    // yields 2^0.5, about 1.41, where a plain average of the ratios would give 1.5.
    m_scale = std::pow(2.f, lw + (lh - lw) * Clamp01(matchWidthOrHeight));
    m_scaleScreen = s;
    m_scaleReference = referenceResolution;
    m_scaleMatch = matchWidthOrHeight;
    m_scaleKnown = true;
    return m_scale;
}

Vec2 Canvas::canvasSize() const {
    const Vec2Int s = ScreenSize();
    const float k = ScaleFor(s);
    return {s.x / k, s.y / k};
}

// The canvas point at the screen's bottom left corner.
Vec2 Canvas::origin() const {
    const Vec2 size = canvasSize();
    auto* rt = gameObject().GetComponent<RectTransform>();
    const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    return {-pivot.x * size.x, -pivot.y * size.y};
}

// Screen y runs down, hence the flip. At 1920x1080 with scale 1.5 and a centred pivot the origin
// is (-640, -360), so canvas (0, 0) lands on (960, 540). ScreenToCanvas is the exact inverse, and
// the two must change together.
Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    const float k = scaleFactor();
    const Vec2 o = origin();
    return {(p.x - o.x) * k, ScreenSize().y - (p.y - o.y) * k};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
    const float k = scaleFactor();
    const Vec2 o = origin();
    return {p.x / k + o.x, (ScreenSize().y - p.y) / k + o.y};
}

// Alphas multiply up the parents: 0.5 inside 0.5 gives 0.25. A group that ignores its parents
// still applies its own alpha before the walk stops, and a disabled group neither counts nor stops
// it.
float GroupAlpha(const GameObject* obj) {
    float a = 1;
    for (const GameObject* o = obj; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
            a *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    return a;
}

bool GroupInteractable(const GameObject* obj) {
    for (const GameObject* o = obj; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
            // Tested before ignoreParentGroups, so a group's own refusal holds even when it shuts
            // out those above.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

bool GroupBlocksRaycasts(const GameObject* obj) {
    for (const GameObject* o = obj; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

Canvas* CanvasOf(const GameObject* obj) {
    Canvas* found = nullptr;
    for (const GameObject* o = obj; o; o = o->parent())
        if (auto* rt = o->GetComponent<RectTransform>(); rt && rt->canvasHere())
            found = const_cast<Canvas*>(rt->canvasHere());  // the outermost
    return found;
}

Vec2 ScreenToLocal(const RectTransform& rt, Vec2 screen) {
    const Canvas* c = CanvasOf(&rt.gameObject());
    if (!c) return screen;
    // Goes from screen to canvas units, then through the inverse of the rect's own transform;
    // LocalToScreen takes the same steps backwards. Without a canvas both return the point
    // unchanged.
    return rt.LocalToCanvas().Inverse().Apply(c->ScreenToCanvas(screen));
}

Vec2 LocalToScreen(const RectTransform& rt, Vec2 local) {
    const Canvas* c = CanvasOf(&rt.gameObject());
    if (!c) return local;
    return c->CanvasToScreen(rt.LocalToCanvas().Apply(local));
}

Canvas* CreateCanvas(const std::string& name, int sortingOrder, GameObject* parent) {
    auto* o = GameObject::Create(name, parent);
    auto* c = o->AddComponent<Canvas>();
    // Set after AddComponent returns, so code that runs inside that call still sees the default of
    // 0.
    c->sortingOrder = sortingOrder;
    return c;
}

}  // namespace engine::ui
