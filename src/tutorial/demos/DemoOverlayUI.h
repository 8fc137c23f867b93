#pragma once
// The overlay of a gesture demo: the hand cursor (drawn in the world, over the point it shows), its two
// pictures, an optional dimming layer shown with the hand, the full-screen cover used for the fades, the next
// and quit buttons, and the title with the demo's number.
#include <optional>
#include <string>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {
class RectTransform;
}

namespace game {

class DemoOverlayUI : public engine::Component {
public:
    static constexpr const char* kTemplateName = "GestureDemoOverlay";

    engine::Ref<engine::GameObject> handObject;  // carries the hand's sprite renderer
    std::optional<engine::Sprite> inAirImage, onSurfaceImage;
    engine::Ref<engine::GameObject> darkCover;   // may be none
    engine::Ref<engine::ui::Image> overlayCover;
    engine::Ref<engine::ui::Button> jumpToNextButton, quitDemoButton;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::RectTransform> topTextRect, bottomButtonsRect;

    void Start() override;

    // The screen is at least as wide as high.
    static bool isScreenLandScape();
    engine::SpriteRenderer* handRenderer() const;
    void ShowHandPicture(bool onSurface);

    // The overlay template (registered under kTemplateName).
    static void RegisterTemplate();

private:
    engine::Routine LayoutSafeArea();
};

}  // namespace game
