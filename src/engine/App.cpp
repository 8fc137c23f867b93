#include "engine/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "engine/Log.h"

namespace engine {

App::App(LaunchOptions options) : m_options(std::move(options)) {
    if (m_options.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (!m_options.logFile.empty()) LogToFile(m_options.logFile);
    if (SDL_Init(SDL_INIT_EVENTS | (m_options.headless ? 0 : SDL_INIT_VIDEO)) != 0)
        LogError(std::string("SDL_Init failed: ") + SDL_GetError());
    EngineConfig cfg;
    cfg.headless = m_options.headless;
    cfg.withRenderer = true;
    cfg.width = m_options.width;
    cfg.height = m_options.height;
    cfg.title = "One Life";
    cfg.dataDir = m_options.dataDir.empty() ? DataFolder::DefaultRoot("onelife-client") : m_options.dataDir;
    cfg.resourcesDir = m_options.resourcesDir;
    cfg.manualClock = m_options.headless;
    m_engine = std::make_unique<Engine>(cfg);
    for (auto& [k, v] : m_options.settings) m_engine->prefs().SetOverride(k, v);
}

App::~App() {
    m_engine.reset();
    SDL_Quit();
}

int App::Run(const std::string& firstScene, const Setup& setup) {
    Engine& eng = *m_engine;
    if (setup) setup(*this);
    const std::string scene = m_options.startScene.empty() ? firstScene : m_options.startScene;
    if (!eng.scenes().LoadSceneNow(scene)) {
        std::cerr << "no such scene: " << scene << "\n";
        return 2;
    }
    const bool headless = m_options.headless;
    int frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (!eng.quitRequested()) {
        SDL_Event ev;
        // Platform events reach the input service through the before-frame hook; the window close ends the loop.
        while (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
            SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT);
            eng.Quit();
        }
        if (eng.quitRequested()) break;
        float delta = eng.config().fixedDelta;
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            delta = std::chrono::duration<float>(now - last).count();
            last = now;
            if (delta > 0.25f) delta = 0.25f;
        }
        eng.Frame(delta);
        ++frames;
        if (m_options.frames > 0 && frames >= m_options.frames) break;
        if (!headless) {
            const int fps = eng.time().targetFrameRate() > 0 ? eng.time().targetFrameRate() : 60;
            auto target = last + std::chrono::duration<double>(1.0 / fps);
            std::this_thread::sleep_until(target);
        }
    }
    int status = 0;
    if (!m_options.screenshot.empty()) {
        if (!eng.renderer() || !eng.renderer()->SaveScreenshot(m_options.screenshot)) {
            LogError("could not write screenshot " + m_options.screenshot);
            status = 1;
        } else {
            LogInfo("screenshot written to " + m_options.screenshot);
        }
    }
    eng.prefs().Save();
    return status;
}

int RunClient(int argc, char** argv, const App::Setup& setup, const std::string& defaultScene) {
    std::string error;
    auto opts = LaunchOptions::Parse(argc, argv, error);
    if (!opts) {
        std::cerr << error << "\n" << LaunchOptions::Usage(argv[0]);
        return 2;
    }
    if (opts->help) {
        std::cout << LaunchOptions::Usage(argv[0]);
        return 0;
    }
    App app(*opts);
    return app.Run(defaultScene, setup);
}

}  // namespace engine
