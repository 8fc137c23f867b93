/*
 * Wires the game into a new application: SetupGame pairs scene names with the functions that build
 * them, then subscribes listeners for later events. Which scenes exist depends on the options and
 * the build, since the direct-connect scene needs an address or a server in the options and one
 * test scene needs the developer tools. The tutorial listeners look up the SDK manager when their
 * event arrives, so it need not exist during setup.
 */
#include "GameSetup.h"

#include <memory>

#include "engine/Graphics.h"
#include "core/GestureDemoEntry.h"
#include "privateservers/PrivateServerTestController.h"
#include "session/Autoplay.h"
#include "session/DirectConnect.h"
#include "session/GameScene.h"
#include "session/StartScene.h"
#include "core/ui/DataFolderNotice.h"
#include "core/ui/GalleryScene.h"
#include "customanim/CustomAnimSceneController.h"
#include "engine/Log.h"
#include "lobby/LobbyScene.h"
#include "players/EndScreens.h"
#include "tutorial/demos/DemoController.h"
#include "tutorial/TutorialScene.h"
#include "core/publisher/SdkManager.h"
#include "world/CatalogueScene.h"

namespace game {

namespace {

// Draws the sample resources, so that a screenshot shows the renderer at work.
void BuildSampleScene(engine::Scene&) {
    auto& eng = engine::Engine::Current();
    auto* camObj = engine::GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 3;
    cam->backgroundColor = engine::Color(0.18f, 0.22f, 0.30f, 1);
    auto sprite = eng.resources().LoadSharedSprite("Samples/logo");
    for (int i = 0; i < 3; ++i) {
        auto* o = engine::GameObject::Create("logo" + std::to_string(i));
        // With i = 0, 1 and 2 the copies stand at x = -2.5, 0 and 2.5 and are turned by -15, 0 and
        // 15; the middle one alone is opaque.
        o->SetPosition({-2.5f + 2.5f * i, 0, 0});
        o->SetLocalRotation(-15.f + 15.f * i);
        auto* sr = o->AddComponent<engine::SpriteRenderer>();
        sr->sprite = sprite;
        sr->SetColor(i == 1 ? engine::Color::White() : engine::Color(1, 1, 1, 0.6f));
    }
    if (auto text = eng.resources().LoadText("Samples/hello")) engine::LogInfo("sample text: " + *text);
}

}  // namespace

// Must stay a name that SetupGame registers, here the one bound to BuildStartScene.
const char* FirstScene() { return Main::kSceneName; }

void SetupGame(engine::App& app) {
    DataFolderNotice::Install(app.engine());
    auto& scenes = app.engine().scenes();
    scenes.Register(Main::kSceneName, BuildStartScene);
    scenes.Register(Main::kLobbyScene, BuildLobbyScene);
    scenes.Register("sample", BuildSampleScene);
    scenes.Register("catalogue", BuildCatalogueScene);
    scenes.Register("game", BuildGameScene);
    scenes.Register("death", BuildDeathScene);
    scenes.Register("rejected", BuildRejectedScene);
    // Both branches use the same scene name, so at most one of them registers it. With both
    // options set, connect wins; with neither, the name stays unregistered.
    if (!app.options().connect.empty())
        scenes.Register(DirectConnect::kSceneName, DirectConnectScene(app.options().connect));
    else if (!app.options().server.empty())
        scenes.Register(DirectConnect::kSceneName, ListedServerScene(app.options().server));
    scenes.Register("gallery", BuildGalleryScene);
    scenes.Register(CustomAnimSceneController::kSceneName, BuildCustomAnimatorScene);
#ifdef GAME_DEVELOPER_TOOLS
    // It sends the account password to a typed (https) address: developer builds only.
    scenes.Register(PrivateServerTestController::kSceneName, BuildPrivateServerTestScene);
#endif
    scenes.Register(DemoController::kSceneName, BuildGestureDemoScene);
    GestureDemoEntry::Set(DemoController::StartDemoSequence);
    scenes.Register(kLocalTutorialScene, BuildLocalTutorialScene);
    // The publisher bridge stops interstitials while the local tutorial runs.
    LocalTutorial::Bootstrap::localTutorialStartEvent()
        .Subscribe([] {
            if (auto* sdk = SdkManager::singleton()) sdk->EnterTutorial();
        })
        .Release();
    LocalTutorial::Bootstrap::localTutorialFinishEvent()
        .Subscribe([] {
            if (auto* sdk = SdkManager::singleton()) sdk->CompleteTutorial();
        })
        .Release();
    if (!app.options().autoplay.empty()) {
        // The road player comes with the first scene and stays to the end of the run.
        auto made = std::make_shared<bool>(false);
        // The flag sits behind a shared pointer so that copies of the listener see the same value,
        // and the folder is captured by value so that the listener does not depend on the options
        // later.
        scenes.sceneLoadedEvent()
            .Subscribe([made, dir = app.options().autoplay](const std::string&) {
                if (*made) return;
                *made = true;
                Autoplay::Create(dir);
            })
            .Release();
    }
}

}  // namespace game
