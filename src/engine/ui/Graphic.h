#pragma once
// Drawable UI elements. A Graphic draws into its object's rect transform; a RectMask2D clips the objects
// below it to its rectangle.
#include <optional>

#include "engine/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Canvas;

// Where a canvas is being drawn: the renderer, the canvas-to-screen map and what the groups and masks above
// the element give.
struct UiDrawContext {
    IRenderer* renderer = nullptr;
    const Canvas* canvas = nullptr;
    Affine toScreen;            // canvas units to screen pixels
    float scale = 1;            // screen pixels per canvas unit
    float alpha = 1;            // canvas-group alpha
    Color tint = Color::White();  // the element's transition tint (buttons and other selectables)
    std::optional<Rect> clip;   // screen pixels

    // A quad covering local (in the element's own units) with a texture rectangle (null: flat colour).
    void Quad(const RectTransform& rt, const Rect& local, const Texture* texture, const Rect& src, Color color,
              BlendMode blend = BlendMode::Normal) const;
    Rect ScreenBounds(const RectTransform& rt) const;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplies color when drawn (selectables tint their target graphic with it).
    Color tint = Color::White();

    void Awake() override;
    RectTransform* rectTransform() const {
        if (!m_rect) m_rect = gameObject().GetComponent<RectTransform>();
        return m_rect;
    }
    virtual void Draw(const UiDrawContext& ctx) = 0;
    // The size the element would like (layout groups and size fitters read it); negative: none.
    virtual Vec2 preferredSize() const { return {-1, -1}; }
    // Whether a canvas point hits this element (its rectangle by default).
    virtual bool Raycast(Vec2 canvasPoint) const;

private:
    mutable RectTransform* m_rect = nullptr;
};

class RectMask2D : public Component {
public:
    void Awake() override;
};

}  // namespace engine::ui
