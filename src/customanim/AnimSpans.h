#pragma once
// The span records of a clip: a span of ticks on a grid of `d` ticks per second, and its three kinds (an angle
// span with curve keys, a facing span, a speech span). Their byte forms are written by ClipBytes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class AnimationCurve;

class DiscreteTimeSpan {
public:
    int16_t d = 1;   // ticks per second
    int16_t l = -1;  // length in ticks; -1 while a recording is open
    int16_t o = 0;   // start in ticks from the clip's start

    int16_t timeDiv() const { return d; }
    int16_t length() const { return l; }
    int16_t timeOffset() const { return o; }
    int end() const { return o + l; }

    float fLength() const { return l * fTimeMult(); }
    float fTimeOffset() const { return o * fTimeMult(); }

    // floor(d x seconds), saturated to 16 bits.
    int16_t ToIntTime(float seconds) const;
    float ToFloatTime(int ticks) const { return ticks * fTimeMult(); }
    void SetTimeDivident(int ticksPerSecond);

protected:
    // 1 / d, computed on first use while it is still 0 (0 for a divisor that is not positive).
    float fTimeMult() const;

private:
    mutable float m_timeMult = 0;
};

struct KeyData {
    int16_t t = 0;  // ticks from the span's start
    int16_t v = 0;  // whole degrees

    int16_t time() const { return t; }
    int16_t value() const { return v; }
    float fTime(float mult) const { return t * mult; }
};

class AngleAnimData : public DiscreteTimeSpan {
public:
    std::vector<KeyData> k;
    int16_t trimStart = 0;  // a pending head cut in ticks, never stored

    std::vector<KeyData>& keys() { return k; }
    const std::vector<KeyData>& keys() const { return k; }
    bool hasPendingTrimming() const;

    AnimationCurve ToCurve() const;
    void FromCurve(const AnimationCurve* curve);
    void TrimData();
};

class FlipAnimData : public DiscreteTimeSpan {
public:
    bool f = false;
    bool flipped() const { return f; }
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

class SpeechAnimData : public DiscreteTimeSpan {
public:
    std::optional<std::string> t;  // absent is written as nil
    Color32 c;
    uint8_t s = 0;

    std::string text() const { return t.value_or(""); }
    Color32 color() const { return c; }
    uint8_t sizeLevel() const { return s; }
};

}  // namespace game
