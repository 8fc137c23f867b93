#include "support/FuzzHarness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

// AddressSanitizer's defaults for the fuzz targets that use this harness (the environment's ASAN_OPTIONS still
// win, flag by flag). The frames kept of each allocation's and each free's stack: 10 rather than 30. Every
// allocation and free is unwound and stored in the sanitizer's stack store that deep: about 7 % of the receive
// target's time, 5 % at ten. What is found stays as it was; a report's "allocated by" and "freed by" and a
// leak's stack show the 10 innermost frames (the library's allocating frames and the caller's few above them),
// while the faulting access's own stack stays whole.
extern "C" const char* __asan_default_options() { return "malloc_context_size=10"; }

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
