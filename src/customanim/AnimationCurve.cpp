/*
 * Keeps keys at finite, strictly increasing times and interpolates between them. The constructor
 * and both AddKey forms go through InsertionIndex, which turns duplicates away, so Evaluate can
 * divide by the gap between two neighbours without testing for equal times.
 */
#include "customanim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace game {

// The keys may come in any order; of several with the same time the first one stays.
AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) {
    for (const auto& k : keys) AddKey(k);
}

int AnimationCurve::InsertionIndex(float time) const {
    if (!std::isfinite(time)) return -1;
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    if (it != m_keys.end() && it->time == time) return -1;
    return static_cast<int>(it - m_keys.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    const int at = InsertionIndex(time);
    if (at < 0) return -1;
    CurveKey key{time, value, 0, 0};
    const bool hasPrev = at > 0;
    const bool hasNext = at < length();
    float slope = 0;
    if (hasPrev && hasNext) {
        const CurveKey& p = m_keys[at - 1];
        const CurveKey& n = m_keys[at];
        // With two neighbours the new value plays no part: between (0, 0) and (2, 10) the slope is
        // 5.
        slope = (n.value - p.value) / (n.time - p.time);
    } else if (hasPrev) {
        const CurveKey& p = m_keys[at - 1];
        slope = (value - p.value) / (time - p.time);
    } else if (hasNext) {
        const CurveKey& n = m_keys[at];
        slope = (n.value - value) / (n.time - time);
    }
    // A tiny time gap can overflow the quotient, and the key then gets a flat tangent.
    if (!std::isfinite(slope)) slope = 0;
    key.inTangent = key.outTangent = slope;
    m_keys.insert(m_keys.begin() + at, key);
    return at;
}

int AnimationCurve::AddKey(const CurveKey& key) {
    const int at = InsertionIndex(key.time);
    if (at < 0) return -1;
    m_keys.insert(m_keys.begin() + at, key);
    return at;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    m_keys.erase(m_keys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    // The negated comparison also catches a NaN time, which would otherwise reach the search
    // below.
    if (!(time > m_keys.front().time)) return m_keys.front().value;
    if (!(time < m_keys.back().time)) return m_keys.back().value;
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    // The time lies strictly between the first and last key here, so both neighbours exist.
    const CurveKey& a = *(it - 1);
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Halfway, at s = 0.5, the values weigh 0.5 each and the tangents 0.125 and -0.125. Tangents
    // are slopes over time, hence the factor dt.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    float m0 = a.outTangent, m1 = b.inTangent;
    if (!std::isfinite(m0)) m0 = 0;
    if (!std::isfinite(m1)) m1 = 0;
    return h00 * a.value + h10 * dt * m0 + h01 * b.value + h11 * dt * m1;
}

}  // namespace game
