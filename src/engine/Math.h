/*
 * Gives plain value types whose arithmetic returns new values, leaving the operands alone except
 * in the compound assignments. Everything is defined inline, so the header needs no source file.
 * Nothing is clamped on the way: interpolation factors and colour channels may leave 0 to 1, and
 * colours are brought into range only on conversion to bytes. The hash at the end works with
 * Vec2Int's equality so that cells can be keys of unordered containers.
 */
#pragma once
// Small value types shared by the engine and the game: vectors, colours, rectangles, integer cells.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the floats exactly, so two results that differ by rounding are unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; the limit must then be squared too, 25
    // for a length of 5.
    float SqrLength() const { return x * x + y * y; }
    // A length of 1e-6 or less gives the zero vector, which avoids dividing by zero. (3, 4) has
    // length 5 and gives (0.6, 0.8).
    Vec2 Normalized() const { float l = Length(); return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{}; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    // A t outside 0 to 1 goes beyond the ends: from 0 to 10 with t 1.5 gives 15.
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is wanted and gets z 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Vec2Int {
    int x = 0, y = 0;
    constexpr Vec2Int() = default;
    constexpr Vec2Int(int x_, int y_) : x(x_), y(y_) {}
    constexpr Vec2Int operator+(Vec2Int o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2Int operator-(Vec2Int o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const Vec2Int&) const = default;
    // Orders by x and then by y, so (1, 9) comes before (2, 0). It agrees with the equality above,
    // as an ordered map or set needs.
    constexpr bool operator<(const Vec2Int& o) const { return x < o.x || (x == o.x && y < o.y); }
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Multiplies channel by channel, alpha included; opaque white leaves the other colour
    // unchanged.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Clamping first keeps the cast within a byte, and adding 0.5 rounds to the nearest: 0.5
    // becomes 128, 1 becomes 255. Bytes that went through FromBytes come back the same.
    uint8_t R8() const { return static_cast<uint8_t>(std::clamp(r, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t G8() const { return static_cast<uint8_t>(std::clamp(g, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t B8() const { return static_cast<uint8_t>(std::clamp(b, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t A8() const { return static_cast<uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f); }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // All four edges count as inside, so a point on the shared edge of two neighbouring rectangles
    // is in both.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Strict comparisons: rectangles that only touch do not overlap. One from x 0 to 2 and one
    // from 2 to 4 fail at 2 < 2.
    constexpr bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Returns the target itself once it is within reach, so repeated calls end exactly on it: from 0
// to 10 by 3 gives 3, 6, 9, 10. maxDelta should not be negative, as that steps away from the
// target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}

}  // namespace engine

template <>
struct std::hash<engine::Vec2Int> {
    size_t operator()(const engine::Vec2Int& v) const noexcept {
        // Packs x into the high half and y into the low half, so different cells give different
        // 64-bit values. The casts through uint32_t matter for negatives: y = -1 would otherwise
        // widen to all ones and overwrite x.
        return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(v.x)) << 32) |
                                     static_cast<uint32_t>(v.y));
    }
};
