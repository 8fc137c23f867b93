#pragma once
// A text box that grows with its text: each frame its height becomes the text's preferred height.
#include "engine/ui/Text.h"

namespace game {

class UpdatePreferredHeight : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    engine::ui::RectTransform* rectTransform = nullptr;

    void Awake() override;
    void Update() override;
};

}  // namespace game
