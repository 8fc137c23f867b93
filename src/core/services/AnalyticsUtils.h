#pragma once
// Play events for the statistics of the game. The desktop client has no analytics service: an event is
// written to the log as "Analytics: <event> (<parameter>=<value>)".
#include <string>

namespace game {

class AnalyticsUtils {
public:
    // The event "game played" with the parameter "mode" ("observer" or "normal play").
    static void OnGameStarted(const std::string& mode);
};

}  // namespace game
