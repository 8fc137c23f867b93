#pragma once
// A curve of keys (time, value, in-tangent, out-tangent) kept in time order and evaluated as cubic Hermite
// segments; before its first key and after its last it holds that key's value. Adding a key by time and value
// computes a smooth tangent for that key alone, from its neighbours at the moment it goes in; adding a whole key
// keeps its tangents. Removing a key never touches the others.
#include <vector>

namespace game {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);

    // The index of the new key, or -1 when a key already has that time (or the time is not finite).
    int AddKey(float time, float value);
    int AddKey(const CurveKey& key);
    void RemoveKey(int index);

    const std::vector<CurveKey>& keys() const { return m_keys; }
    int length() const { return static_cast<int>(m_keys.size()); }
    float Evaluate(float time) const;

private:
    int InsertionIndex(float time) const;

    std::vector<CurveKey> m_keys;
};

}  // namespace game
