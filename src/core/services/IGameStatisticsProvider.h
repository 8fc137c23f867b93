#pragma once
// What the server classifier's formulas may read of the local play statistics.
#include <cstdint>

namespace game {

class IGameStatisticsProvider {
public:
    virtual ~IGameStatisticsProvider() = default;
    // Seconds played over all sessions.
    virtual double totalSessionTime() const = 0;
    // The highest age (years) a life of this user reached.
    virtual float longestLivedAge() const = 0;
    virtual int32_t totalSessions() const = 0;
};

}  // namespace game
