/*
 * Converts between seconds and a span's 16-bit ticks, and cuts an angle span's keys down to its
 * own window by a round trip through a float curve. ToCurve and FromCurve are the two halves of
 * that trip, and TrimData removes keys between them. The reciprocal of the divisor is cached, so
 * once a time has been read the divisor has to change through SetTimeDivident.
 */
#include "customanim/AnimSpans.h"

#include "customanim/AnimationCurve.h"
#include "customanim/ClipTime.h"

#include <cmath>

namespace game {

float DiscreteTimeSpan::fTimeMult() const {
    if (m_timeMult == 0 && d > 0) m_timeMult = 1.0f / static_cast<float>(d);
    return m_timeMult;
}

int16_t DiscreteTimeSpan::ToIntTime(float seconds) const { return SecondsToTicks(d, seconds); }

void DiscreteTimeSpan::SetTimeDivident(int ticksPerSecond) {
    d = ClampToInt16(ticksPerSecond);
    m_timeMult = d > 0 ? 1.0f / static_cast<float>(d) : 0.0f;
}

bool AngleAnimData::hasPendingTrimming() const {
    if (trimStart > 0) return true;
    return !k.empty() && k.back().t > trimStart + l;
}

AnimationCurve AngleAnimData::ToCurve() const {
    AnimationCurve curve;
    const float mult = fTimeMult();
    for (const auto& key : k) curve.AddKey(key.fTime(mult), static_cast<float>(key.v));
    return curve;
}

void AngleAnimData::FromCurve(const AnimationCurve* curve) {
    k.clear();
    // A null curve leaves the span without keys, as the old ones are cleared first.
    if (!curve) return;
    for (const auto& key : curve->keys())
        k.push_back({ToIntTime(key.time), SaturateToInt16(std::floor(key.value))});
}

namespace {

// The index of the new key at time, or of the first key approximately at time when one is there already;
// -1 when neither.
int KeyIndexAt(AnimationCurve& curve, float time) {
    const int added = curve.AddKey(time, curve.Evaluate(time));
    if (added >= 0) return added;
    for (int i = 0; i < curve.length(); ++i)
        if (ApproximatelyEqual(curve.keys()[i].time, time)) return i;
    return -1;
}

}  // namespace

void AngleAnimData::TrimData() {
    if (!hasPendingTrimming()) return;
    const float mult = fTimeMult();
    const bool tailRunsOver = !k.empty() && k.back().t > trimStart + l;
    AnimationCurve curve = ToCurve();
    if (trimStart >= 1) {
        // A key is put on the curve at the cut before the earlier ones go, so the angle there
        // survives. With d = 1, trimStart 10, l 20 and keys at 0, 15 and 40, the curve ends with
        // 10, 15 and 30, stored as 0, 5 and 20.
        const int index = KeyIndexAt(curve, trimStart * mult);
        for (int i = 0; i < index; ++i) curve.RemoveKey(0);
    }
    if (tailRunsOver) {
        const int index = KeyIndexAt(curve, (trimStart + l) * mult);
        if (index >= 0)
            while (curve.length() > index + 1) curve.RemoveKey(curve.length() - 1);
    }
    FromCurve(&curve);
    if (trimStart >= 1)
        for (auto& key : k) key.t = ClampToInt16(key.t - trimStart);
    trimStart = 0;
}

}  // namespace game
