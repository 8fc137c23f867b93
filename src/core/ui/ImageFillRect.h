#pragma once
// An image that covers its rectangle: it keeps the sprite's aspect and scales up until it fills the
// rectangle on both axes, overflowing it on one.
#include "engine/ui/Image.h"

namespace game {

class ImageFillRect : public engine::Component, public engine::ui::RectChangeListener {
public:
    engine::ui::RectTransform* rectTransform = nullptr;
    float aspectRatio = 1;  // the sprite's width / height
    bool initialized = false;

    void Init();
    void ScaleImage();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    bool m_started = false;
};

}  // namespace game
