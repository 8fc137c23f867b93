#pragma once
// The lobby's screens from their templates on a 1280 x 720 headless screen, with pointer and key input, the
// drawn texts, and screenshots kept under the build's test-output/lobby folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "session/ProcessWideState.h"
#include "engine/Engine.h"
#include "engine/ui/Dialogs.h"
#include "lobby/ConfigManager.h"
#include "lobby/LobbyTemplates.h"
#include "lobby/LobbyUIController.h"
#include "support/UiFixture.h"

namespace testsupport {

class LobbyTest : public UiTest {
protected:
    static constexpr float kFrame = 1.f / 20.f;
    engine::EngineConfig Config() override {
        auto c = RenderConfig(1280, 720);
        c.fixedDelta = kFrame;
        return c;
    }
    void SetUp() override {
        UiTest::SetUp();
        game::ResetProcessWideState();
        // Nothing leaves the machine: the configuration server is a closed local port.
        eng().prefs().SetOverride(game::ConfigManager::kServerSetting, "http://127.0.0.1:9");
        eng().prefs().SetOverride("HeadServer1", "https://127.0.0.1:9/");
        eng().prefs().SetOverride("HeadServer2", "https://127.0.0.1:9/");
        game::RegisterLobbyTemplates();
    }
    void TearDown() override {
        game::ResetProcessWideState();
        UiTest::TearDown();
    }
    // The language of the texts built from now on.
    void Language(const std::string& code) { game::GlobalSettingsManager::instance().SetFirstLanguage(code); }
    // The lobby from its template, past its start-up.
    game::LobbyUIController* MakeLobby() {
        auto* o = eng().scenes().Instantiate("Lobby");
        EXPECT_NE(o, nullptr);
        if (!o) return nullptr;
        lobby = o->GetComponent<game::LobbyUIController>();
        Step(3);
        EXPECT_TRUE(lobby->startFinished());
        return lobby;
    }
    engine::GameObject* Find(const std::string& path) const { return lobby->gameObject().FindChild(path); }
    static bool Active(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
    bool Active(const std::string& path) const { return Active(Find(path)); }
    void Seconds(double s) { Step(int(s / kFrame + 0.5)); }
    // Saves the screen as test-output/lobby/<name>.png.
    void Shot(const std::string& name) {
        Step();
        const std::filesystem::path dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "lobby";
        std::filesystem::create_directories(dir);
        const auto file = (dir / (name + ".png")).string();
        EXPECT_TRUE(eng().renderer()->SaveScreenshot(file)) << file;
    }

    game::LobbyUIController* lobby = nullptr;
};

}  // namespace testsupport
