#pragma once
// The lineage screens from their templates against a local service on a 1280 x 720 headless screen at 20 frames
// a second, in English, with the test's clock on the real day from the service's start on; screenshots go to the
// build's test-output/lineage folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "lineage/LineageTemplates.h"
#include "session/ProcessWideState.h"
#include "support/PeerProcess.h"
#include "support/UiFixture.h"

namespace testsupport {

class LineageScreenTest : public UiTest {
protected:
    engine::EngineConfig Config() override {
        auto c = RenderConfig(1280, 720);
        c.fixedDelta = 1.f / 20.f;
        return c;
    }
    void SetUp() override {
        UiTest::SetUp();
        game::ResetProcessWideState();
        game::GlobalSettingsManager::instance().SetFirstLanguage("en");
        game::RegisterLineageTemplates();
    }
    void TearDown() override {
        game::ResetProcessWideState();
        UiTest::TearDown();
    }
    // Starts the local service (a script under tools/peers/) with its arguments; then the test's clock shows the
    // real day, from the service's start on (its lives are born minutes before its start).
    void StartPeer(const std::string& script, const std::vector<std::string>& args) {
        peer = std::make_unique<PeerProcess>(script, args);
        ASSERT_TRUE(peer->running());
        if (auto* clock = dynamic_cast<engine::ManualClock*>(&eng().time().clock()))
            clock->SetUtcStart(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count());
    }
    void Shot(const std::string& name) {
        Step();
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "lineage";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }

    std::unique_ptr<PeerProcess> peer;
};

}  // namespace testsupport
