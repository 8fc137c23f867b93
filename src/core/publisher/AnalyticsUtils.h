#pragma once
// The game's named analytics events. The desktop client's analytics service is local: each event is logged as
// "Analytics: <event> (<parameter>=<value>)" and appended as one JSON line {"event": ..., "params": {...}} to
// the sink file "analytics.jsonl" in the data folder (the setting "AnalyticsSink"=off leaves the file alone).
// The events carry no personal data.
#include <map>
#include <string>

namespace game {

class AnalyticsUtils {
public:
    static constexpr const char* kSinkFile = "analytics.jsonl";
    static constexpr const char* kSinkSetting = "AnalyticsSink";

    // "video ad" with the parameter "source" ("play game" or "extra food").
    static void OnVideoAdPlayed(const std::string& source);
    // "game played" with the parameter "mode" ("observer" or "normal play").
    static void OnGameStarted(const std::string& mode);
    // "feature: " and the perk's printed name, with "source" = "commercial".
    static void OnFeatureAcquiredFromCommercial(const std::string& featureName);

    // One custom event of the analytics service.
    static void CustomEvent(const std::string& name, const std::map<std::string, std::string>& params);
};

}  // namespace game
