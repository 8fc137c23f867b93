#include "support/FuzzHarness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

namespace fuzzing {

engine::Engine& SharedEngine() {
    static engine::Engine* engine = [] {
        engine::SilenceConsole();
        return new engine::Engine(engine::EngineConfig::Test());
    }();
    return *engine;
}

void LoadEmptyScene(const std::string& name) {
    auto& scenes = SharedEngine().scenes();
    if (!scenes.Has(name)) scenes.Register(name, [](engine::Scene&) {});
    scenes.LoadSceneNow(name);
}

const std::string& ScratchFolder() {
    // Kept for the whole process (never destroyed), so the exit handler that removes it can still read it.
    static const std::string* path = [] {
        auto p = std::filesystem::temp_directory_path() / ("hearthgrid-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return new std::string(p.string());
    }();
    return *path;
}

}  // namespace fuzzing
