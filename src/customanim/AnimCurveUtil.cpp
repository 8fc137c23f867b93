/*
 * Thins curves by taking out one key at a time and putting it back when the result strays too far
 * from the input. Compress supplies a distance test for a single curve; CompressCurves takes the
 * test from its caller and gives each curve one removal attempt a round, so the test sees all the
 * curves in their current state.
 */
#include "customanim/AnimCurveUtil.h"

#include <cmath>

namespace game::AnimCurveUtil {

AnimationCurve Compress(const AnimationCurve& curve, float maxDelta, int checkSteps) {
    const IsGood withinDelta = [maxDelta](const std::vector<AnimationCurve>& in,
                                          const std::vector<AnimationCurve>& work, float t) {
        // The comparison is strict, so a maxDelta of 0 rejects each tested removal.
        return std::fabs(in[0].Evaluate(t) - work[0].Evaluate(t)) < maxDelta;
    };
    return CompressCurves({curve}, withinDelta, checkSteps).front();
}

std::vector<AnimationCurve> CompressCurves(const std::vector<AnimationCurve>& curves, const IsGood& isGood,
                                           int checkSteps) {
    const size_t n = curves.size();
    std::vector<std::vector<CurveKey>> input(n);
    std::vector<AnimationCurve> working(n);
    std::vector<int> cursor(n), anchor(n);
    for (size_t i = 0; i < n; ++i) {
        input[i] = curves[i].keys();
        working[i] = AnimationCurve(input[i]);
        // Starts at the last inner key; with two keys or fewer this is below 1 and the curve is
        // skipped.
        cursor[i] = static_cast<int>(input[i].size()) - 2;
        anchor[i] = static_cast<int>(input[i].size()) - 1;
    }
    const auto anyLeft = [&] {
        for (int c : cursor)
            if (c >= 1) return true;
        return false;
    };
    while (anyLeft()) {
        for (size_t i = 0; i < n; ++i) {
            if (cursor[i] < 1) continue;
            const CurveKey c = input[i][static_cast<size_t>(cursor[i])];
            const CurveKey p = input[i][static_cast<size_t>(cursor[i] - 1)];
            const CurveKey a = input[i][static_cast<size_t>(anchor[i])];
            // The input index still fits the working curve, because removals so far were all at
            // higher indices.
            working[i].RemoveKey(cursor[i]);
            bool passed = true;
            for (int j = 0; j < checkSteps && passed; ++j) {
                // Eight steps give fractions 0, 1/7 up to 1, both ends included; a single step
                // tests just the removed key's time.
                const float h = checkSteps > 1 ? static_cast<float>(j) / static_cast<float>(checkSteps - 1) : 0.0f;
                const bool atP = isGood(curves, working, c.time + (p.time - c.time) * h);
                const bool atA = isGood(curves, working, c.time + (a.time - c.time) * h);
                passed = atP && atA;
            }
            if (!passed) {
                working[i].AddKey(c);
                // The anchor is the nearest kept key to the right, so later tests span the whole
                // gap: with keys 0 to 4 and 3 removed, testing 2 reaches to 4.
                anchor[i] = cursor[i];
            }
            --cursor[i];
        }
    }
    return working;
}

}  // namespace game::AnimCurveUtil
