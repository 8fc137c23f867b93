#pragma once
// The scene model: objects with a name, a parent, children, a transform, active flags and components.
//
// Ownership: a scene owns its root objects, an object owns its children and its components. Cross references
// between scene objects are weak handles (Ref<T>) that read as none once the target is destroyed. Destroy()
// is deferred to the end of the frame; DestroyImmediate() takes effect at once.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Component;
class Scene;
class Engine;
class Routine;
struct RoutineState;

// A weak handle to a scene object or component.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : m_ptr(p) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.weak()) {}
    // From a raw pointer to a live object or component.
    Ref(T* p);

    T* get() const {
        auto s = m_ptr.lock();
        if (!s || IsDead(s.get())) return nullptr;
        return s.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { m_ptr.reset(); }
    std::shared_ptr<T> lock() const { return get() ? m_ptr.lock() : nullptr; }
    const std::weak_ptr<T>& weak() const { return m_ptr; }

private:
    static bool IsDead(const T* p);
    std::weak_ptr<T> m_ptr;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component();

    GameObject& gameObject() const { return *m_gameObject; }
    GameObject* gameObjectPtr() const { return m_gameObject; }
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return m_destroyed; }
    const std::string& name() const;

    // Lower runs first within each frame phase (ties keep the order in which components were added).
    virtual int executionOrder() const { return 0; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Starts a routine owned by this component: it runs at once to its first wait, and stops when this
    // component is disabled or destroyed.
    std::shared_ptr<RoutineState> StartRoutine(Routine routine);
    void StopRoutine(const std::shared_ptr<RoutineState>& routine);
    void StopAllRoutines();

    // Hooks; override only what is needed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void EarlyUpdate() {}  // before the frame's updates
    virtual void Update() {}
    virtual void LateUpdate() {}  // after the frame's updates and routines
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A renderer on this object came into the view of a camera / left every view.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    Ref<Component> ref() { return Ref<Component>(shared_from_this()); }

private:
    friend class GameObject;
    friend class Engine;
    template <typename T>
    friend class Ref;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable called and OnDisable not yet
    bool m_destroyed = false;
    uint64_t m_serial = 0;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Makes a new object, a root of the active scene, or a child of parent.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    static GameObject* CreateInScene(const std::string& name, Scene& scene);

    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string t) { m_tag = std::move(t); }
    Scene* scene() const { return m_scene; }
    bool destroyed() const { return m_destroyed; }
    bool pendingDestroy() const { return m_pendingDestroy; }

    // ---- hierarchy
    GameObject* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return m_children; }
    size_t childCount() const { return m_children.size(); }
    GameObject* GetChild(size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
    GameObject* FindChild(const std::string& name) const;  // direct child by name; "a/b" walks down
    GameObject* FindDescendant(const std::string& name) const;  // depth first
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves under a new parent (null: a root of its scene). worldPositionStays keeps the world pose.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    bool IsChildOf(const GameObject* other) const;
    GameObject* root();

    // ---- transform (2D: position with a depth, rotation about z in degrees, scale)
    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) { m_localPosition = p; }
    float localRotation() const { return m_localRotation; }
    void SetLocalRotation(float degrees) { m_localRotation = degrees; }
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) { m_localScale = s; }
    Vec3 position() const;  // world
    void SetPosition(Vec3 p);
    float rotation() const;  // world degrees
    void SetRotation(float degrees);
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    void Translate(Vec3 delta) { m_localPosition += delta; }

    // ---- activity
    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every parent active, none destroyed (kept up to date by SetActive, SetParent and
    // destruction, so reading it costs nothing).
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // ---- components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }
    // Destroys one component at the end of the frame.
    static void DestroyComponent(Component* c);

    // ---- lifetime
    // Destroyed at the end of the frame (with its children).
    static void Destroy(GameObject* obj);
    static void DestroyImmediate(GameObject* obj);
    // Moves a root object to the persistent scene, which survives scene loads.
    static void DontDestroyOnLoad(GameObject* obj);

    Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : m_children) ch->CollectInChildren<T>(out, includeInactive);
    }
    void AttachComponent(std::shared_ptr<Component> c);
    void Activate(bool becameActive);  // propagate hierarchy activation changes
    void RefreshActiveInHierarchy();    // after this object's own flags or parent changed
    void DestroyNow();
    void SetSceneRecursive(Scene* s);
    std::shared_ptr<GameObject> DetachFromOwner();

    std::string m_name;
    std::string m_tag;
    int m_layer = 0;
    Scene* m_scene = nullptr;
    GameObject* m_parent = nullptr;
    std::vector<std::shared_ptr<GameObject>> m_children;
    std::vector<std::shared_ptr<Component>> m_components;
    Vec3 m_localPosition{};
    float m_localRotation = 0;
    Vec3 m_localScale{1, 1, 1};
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyed = false;
    bool m_pendingDestroy = false;
};

template <typename T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

template <typename T>
bool Ref<T>::IsDead(const T* p) {
    if constexpr (std::is_base_of_v<GameObject, T>)
        return p->destroyed();
    else if constexpr (std::is_base_of_v<Component, T>)
        return p->destroyed();
    else if constexpr (std::is_polymorphic_v<T>) {
        auto* c = dynamic_cast<const Component*>(p);
        return c && c->destroyed();
    } else
        return false;
}

template <typename T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        m_ptr = std::static_pointer_cast<T>(p->shared_from_this());
    } else if constexpr (std::is_base_of_v<Component, T>) {
        m_ptr = std::dynamic_pointer_cast<T>(static_cast<Component*>(p)->shared_from_this());
    } else {
        // Interfaces implemented by components: find the owning component.
        auto* c = dynamic_cast<Component*>(p);
        if (c) m_ptr = std::shared_ptr<T>(c->shared_from_this(), p);
    }
}

// Convenience: a weak handle to whatever is given.
template <typename T>
Ref<T> MakeRef(T* p) {
    return Ref<T>(p);
}

}  // namespace engine
