/*
 * Keeps the show-once flag as an integer preference, saved on each change, and looks rating
 * addresses up by channel.
 */
#include "core/services/RatePrompt.h"

#include "engine/Engine.h"

namespace game {

std::string RatePrompt::RatingAddress(const std::string& channel) {
    return engine::Engine::Current().prefs().GetString("RatingAddress." + channel, "");
}

void RatePrompt::ArmShowOnce() {
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetInt(kArmedTag, 1);
    prefs.Save();
}

bool RatePrompt::armed() { return engine::Engine::Current().prefs().GetInt(kArmedTag, 0) != 0; }

bool RatePrompt::TakeShowOnce() {
    if (!armed()) return false;
    auto& prefs = engine::Engine::Current().prefs();
    // Cleared and saved before reporting true, so a second call finds nothing to take.
    prefs.SetInt(kArmedTag, 0);
    prefs.Save();
    return true;
}

}  // namespace game
