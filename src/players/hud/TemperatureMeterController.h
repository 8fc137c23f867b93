#pragma once
// The heat meter: one of N drawings, coldest first, picked by the self player's heat.
#include <vector>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

class TemperatureMeterController : public engine::Component {
public:
    std::vector<engine::Sprite> temperatureImages;

    void Awake() override { m_image = engine::Ref<engine::ui::Image>(GetComponent<engine::ui::Image>()); }
    void Display(float heat);
    // The drawing for a heat value with n drawings: floor(heat * n) capped at n - 1, and 0 below one step.
    static int SpriteIndex(float heat, int n);

private:
    engine::Ref<engine::ui::Image> m_image;
};

}  // namespace game
