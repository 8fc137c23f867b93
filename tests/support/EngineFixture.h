#pragma once
// A fresh headless engine per test, with a stepped clock, in-memory preferences and the build's data.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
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

// The headless SDL renderer's configuration (for tests that read what is drawn).
engine::EngineConfig RenderConfig(int width = 640, int height = 360);

// A file of the build's test-output/<folder> (the folder made when missing): where tests keep what they write
// for a look afterwards (screenshots), never the current folder.
std::string TestOutputFile(const std::string& folder, const std::string& name);

// The whole content of a file (empty when it cannot be read).
std::string ReadFile(const std::string& path);

// True when the exception held is an E (or derived from it).
template <typename E>
bool Is(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { m_engine = std::make_unique<engine::Engine>(Config()); }
    void TearDown() override { m_engine.reset(); }
    virtual engine::EngineConfig Config() { return engine::EngineConfig::Test(); }

    engine::Engine& eng() { return *m_engine; }
    void Step(int n = 1) { m_engine->Step(n); }
    // Runs frames, with a short real pause each (for a peer's answers), until the condition holds; false when a
    // generous wall-clock bound passes first (a dead peer).
    bool PumpUntil(const std::function<bool()>& pred, std::chrono::seconds bound = std::chrono::seconds(20));
    // A fresh scene to put objects in.
    engine::Scene& NewScene(const std::string& name = "test");

    std::unique_ptr<engine::Engine> m_engine;
};

// With the headless SDL renderer (for tests that read what is drawn).
class RenderTest : public EngineTest {
protected:
    engine::EngineConfig Config() override { return RenderConfig(); }
};

}  // namespace testsupport
