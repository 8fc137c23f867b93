#pragma once
// The way into the gesture demo sequence for the screens below the tutorial's floor (the lobby's public join, the
// settings screen's gesture-video button): they call Start only while GlobalSettingsManager::useOldTutorial() is
// true. The game's set-up points it at the sequence of the tutorial folder; unset, Start logs and does nothing.
#include <functional>
#include <string>

namespace game {

class GestureDemoEntry {
public:
    using Starter = std::function<void(const std::string& nextSceneName)>;

    static void Set(Starter starter) { s_starter = std::move(starter); }
    // Starts the sequence; after its last demo the scene nextSceneName is loaded.
    static void Start(const std::string& nextSceneName);

private:
    static inline Starter s_starter;
};

}  // namespace game
