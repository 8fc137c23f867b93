/*
 * Records the start of a game as one engine log line.
 */
#include "core/services/AnalyticsUtils.h"

#include "engine/Log.h"

namespace game {

void AnalyticsUtils::OnGameStarted(const std::string& mode) {
    engine::LogInfo("Analytics: game played (mode=" + mode + ")");
}

}  // namespace game
