/*
 * Finds objects by path and swaps scenes: a load request only stores a name in m_pending, and
 * ProcessPendingLoad then destroys the old scene's roots and builds the new scene.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

GameObject* Scene::Find(const std::string& name) const {
    auto slash = name.find('/');
    std::string head = slash == std::string::npos ? name : name.substr(0, slash);
    // For "A/B/C" the first live root named "A" is asked for "B/C"; a later root of the same name
    // is not tried.
    for (auto& r : m_roots)
        if (!r->destroyed() && r->name() == head)
            return slash == std::string::npos ? r.get() : r->FindChild(name.substr(slash + 1));
    return nullptr;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!Has(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    // A second request before the load replaces the first.
    m_pending = name;
    return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    if (!Has(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    m_pending = name;
    ProcessPendingLoad();
    return true;
}

std::vector<Scene*> SceneManager::loadedScenes() {
    std::vector<Scene*> out;
    if (m_active) out.push_back(m_active.get());
    out.push_back(&m_persistent);
    return out;
}

void SceneManager::UnloadActive() {
    if (!m_active) return;
    // Looping over a copy keeps the iteration valid if destroying a root changes m_roots.
    auto roots = m_active->m_roots;
    for (auto& r : roots) GameObject::DestroyImmediate(r.get());
    m_active->m_roots.clear();
}

void SceneManager::ProcessPendingLoad() {
    if (m_pending.empty()) return;
    // Emptied before the builder and listeners run, so a LoadScene they call stays pending for the
    // next round.
    std::string name = std::move(m_pending);
    m_pending.clear();
    UnloadActive();
    m_active = std::make_unique<Scene>(name);
    auto builder = m_builders[name];
    LogInfo("loading scene " + name);
    builder(*m_active);
    // Raised last, so listeners find the new scene active and built.
    m_sceneLoaded.Raise(name);
}

GameObject* SceneManager::Instantiate(const std::string& templateName, GameObject* parent) {
    auto it = m_templates.find(templateName);
    if (it == m_templates.end()) {
        LogError("template not found: " + templateName);
        return nullptr;
    }
    return it->second(parent);
}

}  // namespace engine
