/*
 * Completes the active scene by looking up each part and creating only what is not found, so a
 * second call reuses the parts of the first. The managers are put in place before the map, and the
 * map before the viewer that is bound to it. Only the map and viewer are handed back.
 */
#include "world/WorldScene.h"

#include "core/PreUpdateManager.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "world/ObjectBoard.h"
#include "world/ObjectManager.h"
#include "world/SoundDelegationManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

template <typename T>
T* FindOrMake(const char* name) {
    if (auto* t = engine::Engine::Current().FindObjectOfType<T>(true)) return t;
    return engine::GameObject::Create(name)->AddComponent<T>();
}

// The object sounds' player with its round robin of audio sources.
void BuildObjectSounds() {
    constexpr int kSources = 6;
    auto* root = engine::GameObject::Create("SoundDelegationManager");
    // The sources become children of the root before the manager component is added, so they are
    // already there whatever it does on being added.
    for (int i = 0; i < kSources; ++i)
        engine::GameObject::Create("Source " + std::to_string(i), root)->AddComponent<engine::AudioSource>()->spatial = true;
    root->AddComponent<SoundDelegationManager>();
}

}  // namespace

WorldSceneObjects BuildWorldScene() {
    InstallWorldSortingLayers();
    FindOrMake<PreUpdateManager>("PreUpdateManager");
    FindOrMake<ObjectManager>("ObjectManager");
    FindOrMake<TransitionManager>("TransitionManager");
    if (!engine::Engine::Current().FindObjectOfType<SoundDelegationManager>(true)) BuildObjectSounds();
    WorldSceneObjects w;
    w.map = FindOrMake<WorldMap>("WorldMap");
    w.viewer = engine::Engine::Current().FindObjectOfType<WorldViewer>(true);
    if (!w.viewer) {
        engine::Camera* cam = engine::Engine::Current().FindObjectOfType<engine::Camera>(true);
        engine::GameObject* camObj = cam ? cam->gameObjectPtr() : engine::GameObject::Create("Main Camera");
        // The camera has to be on the object before the viewer is added, because WorldViewer takes
        // its camera from its own object in Awake.
        if (!cam) {
            cam = camObj->AddComponent<engine::Camera>();
            cam->backgroundColor = engine::Color(0.05f, 0.06f, 0.05f, 1);
            // The viewer keeps the camera's depth when it follows a target, so the z set here
            // lasts.
            camObj->SetPosition({0, 0, -10});
        }
        w.viewer = camObj->AddComponent<WorldViewer>();
    }
    // A viewer that was already in the scene is bound to this map too.
    w.viewer->SetWorldMap(w.map);
    return w;
}

}  // namespace game
