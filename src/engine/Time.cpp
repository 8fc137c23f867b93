/*
 * Wall time from the standard clocks, with the system clock standing in when Time has no clock
 * set.
 */
#include "engine/Time.h"

namespace engine {

double RealClock::MonotonicSeconds() {
    using namespace std::chrono;
    // Set once, on the first call, and shared by all instances.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

int64_t RealClock::UtcMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Time::UtcNowMillis() const {
    if (m_clock) return m_clock->UtcMillis();
    RealClock c;
    return c.UtcMillis();
}

}  // namespace engine
