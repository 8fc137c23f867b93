#pragma once
// A button whose label sinks by an offset while it is pressed.
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class TextButton : public engine::ui::Button {
public:
    engine::Ref<engine::ui::Text> label;
    engine::Vec2 pressedOffset{0, -2};

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
};

}  // namespace game
