#include "engine/FrameRateCounter.h"

#include <gtest/gtest.h>

namespace {

using engine::FrameRateCounter;

// Frames at a steady interval: the first frame only starts the count, a report comes once a whole period has
// passed, and each report covers only its own frames.
TEST(FrameRateCounterTest, ReportsEachPeriodOnItsOwn) {
    FrameRateCounter counter(1.0);
    double t = 10.0;
    EXPECT_FALSE(counter.FrameEnded(t, 0.5));  // the first frame: after loading, not an interval
    std::optional<FrameRateCounter::Report> report;
    int frames = 0;
    while (!report) {
        t += 0.02;  // 50 frames a second, 4 ms of work each but one of 12 ms
        report = counter.FrameEnded(t, ++frames == 10 ? 0.012 : 0.004);
    }
    EXPECT_EQ(report->frames, frames);
    EXPECT_NEAR(report->framesPerSecond, 50.0, 0.5);
    EXPECT_NEAR(report->workMedianMs, 4.0, 1e-9);
    EXPECT_NEAR(report->workWorstMs, 12.0, 1e-9);
    EXPECT_NEAR(report->workMeanMs, (4.0 * (frames - 1) + 12.0) / frames, 1e-9);
    EXPECT_EQ(report->Text().rfind("50.", 0), 0u) << report->Text();

    // The next period: 20 frames a second, its worst frame is not the last period's.
    report.reset();
    while (!report) {
        t += 0.05;
        report = counter.FrameEnded(t, 0.006);
    }
    EXPECT_NEAR(report->framesPerSecond, 20.0, 0.5);
    EXPECT_NEAR(report->workWorstMs, 6.0, 1e-9);
}

// A stall longer than the period gives one report over the time that really passed.
TEST(FrameRateCounterTest, AStallCountsItsWholeTime) {
    FrameRateCounter counter(1.0);
    counter.FrameEnded(0.0, 0.001);
    auto report = counter.FrameEnded(2.5, 2.4);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->frames, 1);
    EXPECT_NEAR(report->framesPerSecond, 0.4, 1e-9);
    EXPECT_NEAR(report->workWorstMs, 2400.0, 1e-6);
}

}  // namespace
