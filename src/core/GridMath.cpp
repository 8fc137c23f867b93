/*
 * Converts world positions to 16-bit cell coordinates and draws random steps along the four axis
 * directions, all from one generator that is seeded at its first use.
 */
#include "core/GridMath.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace game {

namespace {

std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int16_t ToInt16(float v) {
    const double r = std::nearbyint(double(v));
    // Written as a negated range test so that NaN, which fails both comparisons, throws too
    // instead of reaching the cast.
    if (!(r >= -32768.0 && r <= 32767.0)) throw std::overflow_error("Value was either too large or too small for an Int16.");
    return int16_t(r);
}

}  // namespace

engine::Vec2Int Utilities::Vector::FromFloatToInt(engine::Vec2 position) {
    return {ToInt16(position.x), ToInt16(position.y)};
}

engine::Vec2 Utilities::Vector::Random2() {
    static const engine::Vec2 dirs[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    return dirs[std::uniform_int_distribution<int>(0, 3)(Rng())];
}

engine::Vec3 Utilities::Vector::Random3() {
    auto d = Random2();
    return {d.x, d.y, 0};
}

}  // namespace game
