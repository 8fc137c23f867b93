/*
 * Forwards to the stored starter, testing it first because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "core/GestureDemoEntry.h"

#include "engine/Log.h"

namespace game {

void GestureDemoEntry::Start(const std::string& nextSceneName) {
    if (!s_starter) {
        engine::LogError("the gesture demos are not part of this build");
        return;
    }
    s_starter(nextSceneName);
}

}  // namespace game
