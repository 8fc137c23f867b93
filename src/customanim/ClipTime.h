#pragma once
// The clip time grid: seconds as single-precision floats, ticks as 16-bit integers. Every conversion that
// can meet a non-finite or out-of-range value saturates instead of overflowing.
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

// Clip times are compared with this: |a - b| below the larger of a millionth of the larger magnitude and eight
// times the smallest positive (denormal) float.
inline bool ApproximatelyEqual(float a, float b) {
    const float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)),
                                      std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(b - a) < tolerance;
}

// A value clamped into the 16-bit range; NaN gives 0.
inline int16_t SaturateToInt16(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

inline int16_t ClampToInt16(long long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

// floor(divisor x seconds) as a tick; NaN gives 0, infinities the ends of the range.
inline int16_t SecondsToTicks(int divisor, float seconds) {
    return SaturateToInt16(std::floor(static_cast<float>(divisor) * seconds));
}

}  // namespace game
