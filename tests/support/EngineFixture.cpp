/*
 * Supplies what engine tests share: a throwaway folder, file helpers, and the frame loop and empty
 * scene of the fixture.
 */
#include "support/EngineFixture.h"

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // Two random numbers in the name keep test processes running side by side out of each other's
    // folders.
    auto base = std::filesystem::temp_directory_path() / ("gametest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(base);
    m_path = base.string();
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

engine::EngineConfig RenderConfig(int width, int height) {
    auto c = engine::EngineConfig::Test();
    c.withRenderer = true;
    c.width = width;
    c.height = height;
    return c;
}

std::string TestOutputFile(const std::string& folder, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / name).lexically_normal().string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool EngineTest::PumpUntil(const std::function<bool()>& pred, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the deadline and before a frame, so one that already holds
    // returns true without stepping.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

engine::Scene& EngineTest::NewScene(const std::string& name) {
    // A name is registered only once, so a test can call this again with it to load the scene
    // anew.
    if (!eng().scenes().Has(name)) eng().scenes().Register(name, [](engine::Scene&) {});
    eng().scenes().LoadSceneNow(name);
    return *eng().scenes().activeScene();
}

}  // namespace testsupport
