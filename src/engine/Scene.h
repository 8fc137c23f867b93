#pragma once
// Scenes by name. A scene is made by its registered builder; loading one takes effect at the end of the
// frame and destroys every object of the scene before it, except persistent ones.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    const ObjectList<GameObject>& roots() const { return m_roots; }
    GameObject* Find(const std::string& name) const;  // root by name, or "root/child/..."
    bool persistent() const { return m_persistent; }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;
    std::string m_name;
    ObjectList<GameObject> m_roots;
    bool m_persistent = false;
};

// A named template: builds an object hierarchy under a parent (a prefab).
using TemplateBuilder = std::function<GameObject*(GameObject* parent)>;

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    void Register(const std::string& name, Builder builder) { m_builders[name] = std::move(builder); }
    bool Has(const std::string& name) const { return m_builders.count(name) != 0; }
    // Loads a scene at the end of the current frame. False when no such scene is registered.
    bool LoadScene(const std::string& name);
    // Loads at once (start-up and tests).
    bool LoadSceneNow(const std::string& name);
    Scene* activeScene() const { return m_active.get(); }
    Scene& persistentScene() { return m_persistent; }
    const std::string& pendingLoad() const { return m_pending; }
    std::vector<Scene*> loadedScenes();
    Event<const std::string&>& sceneLoadedEvent() { return m_sceneLoaded; }

    // Named templates (UI canvases, panels): instantiated under a parent.
    void RegisterTemplate(const std::string& name, TemplateBuilder builder) { m_templates[name] = std::move(builder); }
    bool HasTemplate(const std::string& name) const { return m_templates.count(name) != 0; }
    // Null (and a log line) when no such template exists.
    GameObject* Instantiate(const std::string& templateName, GameObject* parent = nullptr);

private:
    friend class Engine;
    void ProcessPendingLoad();
    void UnloadActive();
    std::map<std::string, Builder> m_builders;
    std::map<std::string, TemplateBuilder> m_templates;
    std::unique_ptr<Scene> m_active;
    Scene m_persistent{"DontDestroyOnLoad"};
    std::string m_pending;
    Event<const std::string&> m_sceneLoaded;
};

}  // namespace engine
