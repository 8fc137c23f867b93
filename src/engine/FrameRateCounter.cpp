/*
 * Gathers each frame's work time until a period has passed, then condenses the samples into one
 * report and starts again empty.
 */
#include "engine/FrameRateCounter.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace engine {

std::string FrameRateCounter::Report::Text() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.1f frames a second; frame work %.1f ms median, %.1f ms mean, %.1f ms worst",
                  framesPerSecond, workMedianMs, workMeanMs, workWorstMs);
    return buf;
}

std::optional<FrameRateCounter::Report> FrameRateCounter::FrameEnded(double now, double workSeconds) {
    if (!m_periodStart) {
        // The first frame only starts the count: the time before it (loading) is not a frame interval.
        m_periodStart = now;
        return std::nullopt;
    }
    m_work.push_back(workSeconds * 1000.0);
    const double elapsed = now - *m_periodStart;
    if (elapsed < m_period) return std::nullopt;
    Report r;
    r.frames = static_cast<int>(m_work.size());
    // Divides by the real elapsed time, which can overrun the period: 60 frames over 1.2 s give
    // 50.
    r.framesPerSecond = r.frames / elapsed;
    r.workMeanMs = std::accumulate(m_work.begin(), m_work.end(), 0.0) / r.frames;
    r.workWorstMs = *std::max_element(m_work.begin(), m_work.end());
    // Partial sorting reorders the samples, harmless as they are cleared next; an even count takes
    // the upper middle, so 1, 2, 3, 4 gives 3.
    std::nth_element(m_work.begin(), m_work.begin() + r.frames / 2, m_work.end());
    r.workMedianMs = m_work[r.frames / 2];
    m_work.clear();
    m_periodStart = now;
    return r;
}

}  // namespace engine
