/*
 * Maps world points around the target into the element's units and on to the screen, then has each
 * renderer under the target draw through that map.
 */
#include "engine/ui/RendererView.h"

#include <cmath>

#include "engine/Graphics.h"
#include "engine/Log.h"

namespace engine::ui {

void RendererView::Awake() {
    Graphic::Awake();
    raycastTarget = false;
}

void RendererView::Draw(const UiDrawContext& ctx) {
    m_drawn = 0;
    GameObject* t = target.get();
    auto* rt = rectTransform();
    if (!t || !rt || !ctx.renderer || !t->activeInHierarchy()) return;
    const Affine m = ctx.toScreen * ctx.ToCanvas(*rt);
    const Vec2 origin = t->position().xy();
    const Vec2 shift = at;
    // With the target at (50, 20) and `at` zero, world point (51, 20) lands at (1, 0).
    RenderContext rc{*ctx.renderer, [&m, origin, shift](Vec2 w) { return m.Apply(w - origin + shift); },
                     std::fabs(m.scale().x), std::nullopt};
    for (Renderable* r : SortedRenderersUnder(*t)) {
        // A renderer that throws is logged and left uncounted; the rest still draw.
        try {
            r->Render(rc);
            ++m_drawn;
        } catch (const std::exception& e) {
            LogError(std::string("UI view of '") + t->name() + "' failed: " + e.what());
        }
    }
}

}  // namespace engine::ui
