/*
 * Turns heat into a sprite index by counting whole steps of 1/n; without sprites the index is -1
 * and the image stays unchanged.
 */
#include "players/hud/TemperatureMeterController.h"

#include <algorithm>

namespace game {

int TemperatureMeterController::SpriteIndex(float heat, int n) {
    if (n <= 0) return -1;
    const float step = 1.f / float(n);
    int steps = 0;
    while (heat >= step && steps < n) {
        heat -= step;
        ++steps;
    }
    // With n = 4, heat 1 counts four steps and is capped to index 3.
    return std::min(steps, n - 1);
}

void TemperatureMeterController::Display(float heat) {
    const int i = SpriteIndex(heat, int(temperatureImages.size()));
    if (auto* img = m_image.get(); img && i >= 0) img->sprite = temperatureImages[size_t(i)];
}

}  // namespace game
