#pragma once
// A headless engine for a benchmark: quiet console, an empty scene loaded, the SDL renderer when asked.
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace bench {

inline std::unique_ptr<engine::Engine> MakeBenchEngine(bool renderer = false, int width = 640, int height = 360) {
    engine::SetConsoleLevel(engine::LogLevel::Error);
    engine::EngineConfig cfg;
    cfg.withRenderer = renderer;
    cfg.width = width;
    cfg.height = height;
    auto eng = std::make_unique<engine::Engine>(cfg);
    eng->scenes().Register("bench", [](engine::Scene&) {});
    eng->scenes().LoadSceneNow("bench");
    return eng;
}

}  // namespace bench
