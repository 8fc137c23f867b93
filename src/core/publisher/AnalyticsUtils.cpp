/*
 * Turns each named game event into a log line and, unless the sink is off or there is no data
 * folder, one line of JSON. The named methods only build the event name and parameters;
 * CustomEvent does all the output.
 */
#include "core/publisher/AnalyticsUtils.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

void AnalyticsUtils::OnVideoAdPlayed(const std::string& source) { CustomEvent("video ad", {{"source", source}}); }

void AnalyticsUtils::OnGameStarted(const std::string& mode) { CustomEvent("game played", {{"mode", mode}}); }

void AnalyticsUtils::OnFeatureAcquiredFromCommercial(const std::string& featureName) {
    CustomEvent("feature: " + featureName, {{"source", "commercial"}});
}

void AnalyticsUtils::CustomEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    std::string shown;
    for (const auto& [k, v] : params) shown += (shown.empty() ? "" : ", ") + k + "=" + v;
    engine::LogInfo("Analytics: " + name + " (" + shown + ")");
    auto& engine = engine::Engine::Current();
    if (engine.dataFolder().root().empty() || engine.prefs().GetString(kSinkSetting, "file") == "off") return;
    nlohmann::ordered_json line;
    line["event"] = name;
    // Starting from an empty object makes an event without parameters write {} instead of null.
    line["params"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) line["params"][k] = v;
    std::ofstream out(engine.dataFolder().root() + "/" + kSinkFile, std::ios::app | std::ios::binary);
    if (!out) {
        engine::LogWarning("The analytics sink cannot be written.");
        return;
    }
    // The dump escapes line breaks inside values, so each event stays on one line of the file.
    out << line.dump() << '\n';
}

}  // namespace game
