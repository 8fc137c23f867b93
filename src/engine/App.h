#pragma once
// The application: makes the engine from the launch options, registers the scenes, runs the frame loop at
// the target rate and quits cleanly (window closed, --frames reached, or Quit()).
#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/LaunchOptions.h"

namespace engine {

class App {
public:
    explicit App(LaunchOptions options);
    ~App();

    Engine& engine() { return *m_engine; }
    const LaunchOptions& options() const { return m_options; }

    // Registers scenes and services; called once before the first scene loads.
    using Setup = std::function<void(App&)>;
    // Runs until quit; returns the process exit status.
    int Run(const std::string& firstScene, const Setup& setup);

private:
    LaunchOptions m_options;
    std::unique_ptr<Engine> m_engine;
};

class Input;
// Hands the platform's events of one frame to the input service; false when the window was closed. On the
// desktop Escape is the back key, and a wheel turn also tells where the pointer is.
bool PumpPlatformEvents(Engine& eng, Input& input);

// The whole program: parses options and runs. Used by main().
int RunClient(int argc, char** argv, const App::Setup& setup, const std::string& defaultScene);

}  // namespace engine
