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
    const RectFrame* frame = nullptr;  // the element's, as the walk worked it out (null: none)

    // A quad covering local (in the element's own units) with a texture rectangle (null: flat colour).
    void Quad(const RectTransform& rt, const Rect& local, const Texture* texture, const Rect& src, Color color,
              BlendMode blend = BlendMode::Normal) const;
    Rect ScreenBounds(const RectTransform& rt) const;
    // A rect transform's rectangle and map to the canvas (from the frame when it is the frame's).
    Rect RectOf(const RectTransform& rt) const { return frame && frame->rt == &rt ? frame->rect : rt.rect(); }
    Affine ToCanvas(const RectTransform& rt) const {
        return frame && frame->rt == &rt ? frame->toCanvas : rt.LocalToCanvas();
    }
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
    // Whether a canvas point hits this element (its rectangle by default), its object's frame given.
    virtual bool Raycast(Vec2 canvasPoint, const RectFrame& frame) const;
    bool Raycast(Vec2 canvasPoint) const { return Raycast(canvasPoint, RectFrame::Of(gameObject(), nullptr)); }

private:
    mutable RectTransform* m_rect = nullptr;
};

class RectMask2D : public Component {
public:
    void Awake() override;
};

}  // namespace engine::ui
