#pragma once
// The in-game HUD from its template on a 1280 x 720 headless screen, with pointer input, the drawn texts and
// screenshots kept under the build's test-output/hud folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/FrameCounter.h"
#include "engine/Engine.h"
#include "engine/ui/Templates.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"
#include "support/UiFixture.h"

namespace testsupport {

class HudTest : public UiTest {
protected:
    static constexpr float kFrame = 1.f / 20.f;
    engine::EngineConfig Config() override {
        auto c = RenderConfig(1280, 720);
        c.fixedDelta = kFrame;  // a coarser clock: the software renderer draws every frame
        return c;
    }
    void SetUp() override {
        UiTest::SetUp();
        game::FrameCounter::Reset();
        game::RegisterHudTemplates();
    }
    // Makes the HUD as the session does and lets its first frame run.
    game::GameUIController* MakeHud(bool observer = false, bool tutorial = false, bool privateServer = false,
                                    game::WorldViewer* viewer = nullptr, bool blockNamingSelf = false) {
        auto* o = eng().scenes().Instantiate("GameUICanvas");
        EXPECT_NE(o, nullptr);
        if (!o) return nullptr;
        hud = o->GetComponent<game::GameUIController>();
        if (keepForReset) hud->KeepForReset();
        hud->Initialize("Test server", viewer, tutorial, observer, blockNamingSelf, privateServer, nullptr,
                        [this] { ++quits; });
        Step();
        return hud;
    }
    // The HUD past its waiting panel (the first frame mark has counted).
    game::GameUIController* MakeReadyHud() {
        MakeHud();
        game::FrameCounter::Tick();
        Step(2);
        return hud;
    }
    engine::GameObject* Find(const std::string& path) const { return hud->gameObject().FindChild(path); }
    bool Active(const std::string& path) const {
        auto* o = Find(path);
        return o && o->activeInHierarchy();
    }
    void Seconds(double s) {
        const int frames = int(s / kFrame + 0.5);
        Step(frames);
    }
    // Saves the screen as test-output/hud/<name>.png.
    void Shot(const std::string& name) { ShotIn("hud", name); }
    // Saves the screen as test-output/<folder>/<name>.png.
    void ShotIn(const std::string& folder, const std::string& name) {
        const auto file = TestOutputFile(folder, name + ".png");
        EXPECT_TRUE(eng().renderer()->SaveScreenshot(file)) << file;
    }

    game::GameUIController* hud = nullptr;
    int quits = 0;
    // MakeHud keeps the HUD for a reset (before its first Initialize).
    bool keepForReset = false;
};

}  // namespace testsupport
