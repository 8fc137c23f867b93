#pragma once
// The frame-time overlay: a smoothed frame time, frames a second and the frame counter's ticks in one label
// at the lower right of the screen.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class FPSDisplayUtil : public engine::Component {
public:
    float deltaTime = 0;  // smoothed frame time, seconds

    // The label's rectangle height unit and font size for a screen height (integer arithmetic).
    static int FontSizeFor(int screenHeight) { return (2 * screenHeight) / 100; }
    std::string LabelText() const;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription m_gui;
};

}  // namespace game
