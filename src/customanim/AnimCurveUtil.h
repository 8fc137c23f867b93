#pragma once
// Key reduction: removes the keys of a densely sampled curve that the curve does without, deciding from the last
// key towards the first and always comparing with the input curve, so errors never add up. Removing a key leaves
// every other key and tangent as it was; the first and last keys stay; curves of fewer than three keys come back
// unchanged.
#include <functional>
#include <vector>

#include "customanim/AnimationCurve.h"

namespace game::AnimCurveUtil {

// Whether the working curves are acceptable at a time, given the input curves.
using IsGood = std::function<bool(const std::vector<AnimationCurve>& input, const std::vector<AnimationCurve>& working,
                                  float time)>;

// A new curve that stays strictly within maxDelta of the input at every tested point.
AnimationCurve Compress(const AnimationCurve& curve, float maxDelta, int checkSteps);
std::vector<AnimationCurve> CompressCurves(const std::vector<AnimationCurve>& curves, const IsGood& isGood,
                                           int checkSteps);

}  // namespace game::AnimCurveUtil
