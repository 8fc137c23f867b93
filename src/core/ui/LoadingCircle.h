#pragma once
// A spinning loading mark.
#include "engine/ui/RectTransform.h"

namespace game {

class LoadingCircle : public engine::Component {
public:
    engine::ui::RectTransform* rectComponent = nullptr;
    float rotateSpeed = 200;  // degrees a second

    void Start() override;
    void Update() override;
};

}  // namespace game
