#pragma once
// Frame time, unscaled time, frame count and the UTC clock. Tests step the clock by hand.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

// The source of wall time: real in the app, a manual clock under test.
class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic seconds since some start.
    virtual double MonotonicSeconds() = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t UtcMillis() = 0;
};

class RealClock : public IClock {
public:
    double MonotonicSeconds() override;
    int64_t UtcMillis() override;
};

// A clock that moves only when told to.
class ManualClock : public IClock {
public:
    double MonotonicSeconds() override { return m_seconds; }
    int64_t UtcMillis() override { return m_utcStart + static_cast<int64_t>(m_seconds * 1000.0); }
    void Advance(double seconds) { m_seconds += seconds; }
    void SetUtcStart(int64_t millis) { m_utcStart = millis; }

private:
    double m_seconds = 0;
    int64_t m_utcStart = 1'790'000'000'000;  // a fixed day in 2026
};

// The frame clock that every game rule reads (one per engine).
class Time {
public:
    float deltaTime() const { return m_delta * m_timeScale; }
    float unscaledDeltaTime() const { return m_delta; }
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    double realtimeSinceStartup() const { return m_unscaledTime; }
    int64_t frameCount() const { return m_frameCount; }
    float timeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s < 0 ? 0 : s; }

    int targetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    bool runInBackground() const { return m_runInBackground; }
    void SetRunInBackground(bool v) { m_runInBackground = v; }
    int vSyncCount() const { return m_vSync; }
    void SetVSyncCount(int v) { m_vSync = v; }

    // UTC now, in milliseconds since 1970.
    int64_t UtcNowMillis() const;
    IClock& clock() const { return *m_clock; }
    void SetClock(IClock* clock) { m_clock = clock; }

    // Called by the engine at the start of each frame with that frame's length.
    void BeginFrame(float delta) {
        m_delta = delta;
        m_time += static_cast<double>(delta) * m_timeScale;
        m_unscaledTime += delta;
        ++m_frameCount;
    }

private:
    IClock* m_clock = nullptr;
    float m_delta = 0;
    float m_timeScale = 1;
    double m_time = 0;
    double m_unscaledTime = 0;
    int64_t m_frameCount = 0;
    int m_targetFrameRate = 60;
    int m_vSync = 0;
    bool m_runInBackground = false;
};

}  // namespace engine
