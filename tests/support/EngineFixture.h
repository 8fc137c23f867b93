#pragma once
// A fresh headless engine per test, with a stepped clock, in-memory preferences and the build's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace testsupport {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { m_engine = std::make_unique<engine::Engine>(Config()); }
    void TearDown() override { m_engine.reset(); }
    virtual engine::EngineConfig Config() { return engine::EngineConfig::Test(); }

    engine::Engine& eng() { return *m_engine; }
    void Step(int n = 1) { m_engine->Step(n); }
    // A fresh scene to put objects in.
    engine::Scene& NewScene(const std::string& name = "test");

    std::unique_ptr<engine::Engine> m_engine;
};

// With the headless SDL renderer (for tests that read what is drawn).
class RenderTest : public EngineTest {
protected:
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.withRenderer = true;
        c.width = 640;
        c.height = 360;
        return c;
    }
};

}  // namespace testsupport
