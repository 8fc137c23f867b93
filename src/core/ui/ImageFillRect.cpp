/*
 * Takes the aspect from the sprite, then scales the whole object on start, on later enables and on
 * size changes; disabling sets the scale back to 1.
 */
#include "core/ui/ImageFillRect.h"

#include <cmath>

namespace game {

void ImageFillRect::Init() {
    rectTransform = engine::ui::RectOf(&gameObject());
    if (auto* img = GetComponent<engine::ui::Image>()) {
        img->preserveAspect = true;
        if (img->sprite && img->sprite->rect.height > 0) aspectRatio = img->sprite->rect.width / img->sprite->rect.height;
    }
    initialized = true;
}

void ImageFillRect::ScaleImage() {
    if (!isActiveAndEnabled() || !rectTransform) return;
    const engine::Vec2 size = rectTransform->size();
    // A rectangle without size would divide by zero below.
    if (std::fabs(size.x) < 0.001f || std::fabs(size.y) < 0.001f) return;
    // A 2:1 sprite in a 100 x 100 rectangle is drawn 100 x 50, so s = 2 makes it 200 x 100; a 1:2
    // sprite gives 0.5, inverted to 2.
    float s = aspectRatio / (size.x / size.y);
    if (s < 1) s = 1 / s;
    gameObject().SetLocalScale({s, s, 1});
}

void ImageFillRect::Start() {
    m_started = true;
    Init();
    ScaleImage();
}

void ImageFillRect::OnEnable() {
    // The first enable comes before Start, which does the same.
    if (!m_started) return;
    Init();
    ScaleImage();
}

void ImageFillRect::OnDisable() { gameObject().SetLocalScale({1, 1, 1}); }

void ImageFillRect::OnRectTransformDimensionsChange() {
    if (!initialized) Init();
    ScaleImage();
}

}  // namespace game
