#pragma once
// Shows scene renderers inside a UI element: the renderers at and below a target object are drawn as a camera
// would draw them, with one world unit one canvas unit, the target's position at the element's own point
// `at` (its units, (0, 0) the pivot). The target may lie anywhere in the world, out of every camera's view.
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class RendererView : public Graphic {
public:
    Ref<GameObject> target;
    Vec2 at{};

    void Awake() override;
    void Draw(const UiDrawContext& ctx) override;
    // How many renderers the last drawing showed.
    size_t drawnCount() const { return m_drawn; }

private:
    size_t m_drawn = 0;
};

}  // namespace engine::ui
