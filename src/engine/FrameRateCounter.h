#pragma once
// Counts the frames the client shows each second and how long the work of a frame took (the frame without the
// wait for the next one), for the frame rate the client reports with --fps.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FrameRateCounter {
public:
    struct Report {
        double framesPerSecond = 0;
        double workMeanMs = 0, workMedianMs = 0, workWorstMs = 0;
        int frames = 0;
        std::string Text() const;  // "60.0 frames a second; frame work 3.1 ms median, 3.4 ms mean, 7.9 ms worst"
    };

    explicit FrameRateCounter(double periodSeconds = 1.0) : m_period(periodSeconds) {}

    // A frame ended at now (monotonic seconds) after workSeconds of work. Once a whole period has passed since
    // the period began: the report of the frames in it, and a new period begins at now.
    std::optional<Report> FrameEnded(double now, double workSeconds);

private:
    double m_period;
    std::optional<double> m_periodStart;
    std::vector<double> m_work;  // ms, the frames of this period
};

}  // namespace engine
