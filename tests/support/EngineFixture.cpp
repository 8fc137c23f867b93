#include "support/EngineFixture.h"

#include <random>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path() / ("gametest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(base);
    m_path = base.string();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

engine::Scene& EngineTest::NewScene(const std::string& name) {
    if (!eng().scenes().Has(name)) eng().scenes().Register(name, [](engine::Scene&) {});
    eng().scenes().LoadSceneNow(name);
    return *eng().scenes().activeScene();
}

}  // namespace testsupport
