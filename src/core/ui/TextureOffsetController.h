#pragma once
// A background whose detail texture scrolls with a list: one texel per unit the content moves.
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class TextureOffsetController : public engine::Component {
public:
    engine::Ref<engine::ui::ScrollRect> scrollView;
    engine::ui::Image* m_image = nullptr;
    engine::Vec2 m_scaler{};

    // Takes the image and the scroll view (the template sets scrollView before).
    void Awake() override;
    void OnScroll();

private:
    engine::Subscription m_sub;
};

}  // namespace game
