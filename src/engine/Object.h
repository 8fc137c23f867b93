#pragma once
// The scene model: objects with a name, a parent, children, a transform, active flags and components.
//
// Ownership: a scene owns its root objects, an object owns its children and its components. Cross references
// between scene objects are weak handles (Ref<T>) that read as none once the target is destroyed. Destroy()
// is deferred to the end of the frame; DestroyImmediate() takes effect at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/ComponentCast.h"
#include "engine/ComponentList.h"
#include "engine/InternedName.h"
#include "engine/Math.h"
#include "engine/ObjectList.h"
#include "engine/ObjectName.h"
#include "engine/SmallPointerList.h"

namespace engine {

class GameObject;
class Component;
class Scene;
class Engine;
class Routine;
struct RoutineState;

// A target whose address or flag does not fit a handle's packing (never on the platforms built for).
[[noreturn]] void PackFailed();

// A weak handle to a scene object or component. Beside the weak pointer it keeps the target's address and
// where the target's destroyed flag lies from it (in the address's unused top 16 bits), so that reading it
// takes no reference count and it stays 24 bytes: handles are among the most common fields.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : m_ptr(p), m_bits(Pack(p.get(), p ? DeadFlag(p.get()) : nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.weak()), m_bits(Pack(o.raw(), o.deadFlag())) {}
    // From a raw pointer to a live object or component.
    Ref(T* p);

    T* get() const {
        T* p = raw();
        if (!p || m_ptr.expired()) return nullptr;
        if (const bool* dead = deadFlag(); dead && *dead) return nullptr;
        return p;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        m_ptr.reset();
        m_bits = 0;
    }
    std::shared_ptr<T> lock() const { return get() ? m_ptr.lock() : nullptr; }
    const std::weak_ptr<T>& weak() const { return m_ptr; }

private:
    template <typename U>
    friend class Ref;
    static constexpr int kAddressBits = 48;
    static constexpr uintptr_t kAddressMask = (uintptr_t(1) << kAddressBits) - 1;
    static_assert(sizeof(uintptr_t) == 8, "handles keep an address and a 16-bit distance in 64 bits");
    // The flag that reads true once the target is destroyed (none for targets that are not scene objects).
    static const bool* DeadFlag(const T* p);
    static uintptr_t Pack(const T* p, const bool* dead) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        if (!dead) return at;
        const auto distance = reinterpret_cast<const char*>(dead) - reinterpret_cast<const char*>(p);
        if ((at & ~kAddressMask) != 0 || distance == 0 || distance < INT16_MIN || distance > INT16_MAX)
            PackFailed();
        return at | (static_cast<uintptr_t>(static_cast<uint16_t>(distance)) << kAddressBits);
    }
    T* raw() const { return reinterpret_cast<T*>(m_bits & kAddressMask); }
    const bool* deadFlag() const {
        const auto distance = static_cast<int16_t>(m_bits >> kAddressBits);
        if (distance == 0) return nullptr;
        return reinterpret_cast<const bool*>(reinterpret_cast<const char*>(m_bits & kAddressMask) + distance);
    }
    std::weak_ptr<T> m_ptr;
    uintptr_t m_bits = 0;  // the target's address; its destroyed flag's distance from it in the top 16 bits
};

class Component {
public:
    virtual ~Component();

    GameObject& gameObject() const { return *m_gameObject; }
    GameObject* gameObjectPtr() const { return m_gameObject; }
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;  // defined after GameObject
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

    // Hooks; override only what is needed. The engine walks only the components whose class overrides a
    // per-frame hook: the base versions of EarlyUpdate, Update and LateUpdate take the component off that
    // walk when they run, so an override must not call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void EarlyUpdate() { m_baseHooks |= kEarlyHook; }  // before the frame's updates
    virtual void Update() { m_baseHooks |= kUpdateHook; }
    virtual void LateUpdate() { m_baseHooks |= kLateHook; }  // after the frame's updates and routines
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A renderer on this object came into the view of a camera / left every view.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    // Pose watching: while watched, OnPoseChanged runs whenever the world pose of this component's object may
    // have changed (its own or a parent's local pose changed, or its parent did, unless both parents stand at
    // rest at the origin as a pool's parking root does), whether or not the pose was read since the last change. The hook should only note the change (the hierarchy must not change in it; it may stop watching);
    // a destroyed component is no longer told.
    void WatchPose(bool watch);
    bool watchingPose() const { return m_watchingPose; }
    virtual void OnPoseChanged() {}
    // Held: a watcher that needs only the first change until it reads its pose again (a renderer waiting to
    // be placed from it) is not told of the changes meanwhile.
    bool poseNoticesHeld() const { return m_poseNoticesHeld; }

    Ref<Component> ref() { return Ref<Component>(SharedSelf()); }
    // The shared pointer its object holds: none before the component is added or once it has left its
    // object. A component keeps no weak pointer to itself (16 bytes in each of the many made); its object's
    // short list of components is searched instead.
    std::shared_ptr<Component> SharedSelf() const;

protected:
    // For a component whose per-frame hook has nothing to do for a while: skip (true) takes it off that
    // hook's walk, false puts it back in its place (it keeps that place meanwhile, so both cost nothing). Put
    // back during that same walk, the hook runs in it if its place is still ahead, as if it had never left.
    enum class FrameHook : uint8_t { EarlyUpdate = 1, Update = 2, LateUpdate = 4 };
    void SkipFrameHook(FrameHook hook, bool skip);
    bool frameHookSkipped(FrameHook hook) const { return (m_skippedHooks & static_cast<uint8_t>(hook)) != 0; }

private:
    friend class GameObject;
    friend class Engine;
    friend class RenderIndex;
    friend struct PoseWalk;
    template <typename T>
    friend class Ref;
    // The hooks found not overridden (m_baseHooks): when the component is added, those its class keeps as
    // Component has them (its walks and activation then pass over what would do nothing), and the per-frame
    // ones of other classes as their base versions run.
    enum : uint8_t {
        kEarlyHook = 1, kUpdateHook = 2, kLateHook = 4, kEnableHook = 8, kDisableHook = 16, kStartHook = 32
    };
    // The bits of the hooks that class T keeps as Component has them. A hook that cannot be named from here (an
    // override that is not public) counts as overridden.
    template <typename Member>
    static constexpr uint8_t BitIfBase(uint8_t bit) {
        return std::is_same_v<Member, void (Component::*)()> ? bit : 0;
    }
    template <typename T>
    static constexpr uint8_t HooksNotOverridden() {
        uint8_t bits = 0;
        if constexpr (requires { &T::OnEnable; }) bits |= BitIfBase<decltype(&T::OnEnable)>(kEnableHook);
        if constexpr (requires { &T::OnDisable; }) bits |= BitIfBase<decltype(&T::OnDisable)>(kDisableHook);
        if constexpr (requires { &T::Start; }) bits |= BitIfBase<decltype(&T::Start)>(kStartHook);
        if constexpr (requires { &T::EarlyUpdate; }) bits |= BitIfBase<decltype(&T::EarlyUpdate)>(kEarlyHook);
        if constexpr (requires { &T::Update; }) bits |= BitIfBase<decltype(&T::Update)>(kUpdateHook);
        if constexpr (requires { &T::LateUpdate; }) bits |= BitIfBase<decltype(&T::LateUpdate)>(kLateHook);
        return bits;
    }
    // In one of the engine's per-frame walks (most components are in none).
    bool inFrameWalk() const { return (m_slots[0] & m_slots[1] & m_slots[2] & m_slots[3]) != kNoSlot; }
    static_assert(static_cast<uint8_t>(FrameHook::EarlyUpdate) == kEarlyHook &&
                  static_cast<uint8_t>(FrameHook::Update) == kUpdateHook &&
                  static_cast<uint8_t>(FrameHook::LateUpdate) == kLateHook);
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    // Sets m_enabledCalled and tells the engine's walks.
    void MarkEnabled(bool on);
    GameObject* m_gameObject = nullptr;
    uint32_t m_slots[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};  // places in the engine's per-frame walks
    uint8_t m_baseHooks = 0;  // the hooks found not overridden
    uint8_t m_skippedHooks = 0;  // the per-frame hooks skipped for now (SkipFrameHook)
    // The flags share a byte (every object has several components); m_destroyed stands alone, as weak handles
    // read it on every use.
    bool m_destroyed = false;
    bool m_enabled : 1 = true;
    bool m_awoken : 1 = false;
    bool m_started : 1 = false;
    bool m_enabledCalled : 1 = false;  // OnEnable called and OnDisable not yet
    bool m_watchingPose : 1 = false;
    bool m_startedRoutines : 1 = false;  // a routine was started by it (only then is there one to stop)
    bool m_registered : 1 = false;  // known to the engine (from its adding to its destruction)
    bool m_poseNoticesHeld : 1 = false;  // told once, not told again until it lets go
    int m_order = 0;          // executionOrder() when registered
    uint64_t m_serial = 0;
};

// Every object has several components, and the walks read their first line.
static_assert(sizeof(Component) == 48, "a component's own fields: 48 bytes");

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(ObjectName name = ObjectName("GameObject"));
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Makes a new object, a root of the active scene, or a child of parent.
    // A name of the code's or the data's (a literal, an InternedName) is shared; any other is the object's own.
    static GameObject* Create(ObjectName name, GameObject* parent = nullptr);
    static GameObject* CreateInScene(ObjectName name, Scene& scene);

    const std::string& name() const { return m_name.str(); }
    void SetName(ObjectName n) { m_name = std::move(n); }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = static_cast<int8_t>(layer); }  // 0 to 31, -1 for none
    Scene* scene() const { return m_scene; }
    bool destroyed() const { return m_destroyed; }
    bool pendingDestroy() const { return m_pendingDestroy; }

    // ---- hierarchy
    GameObject* parent() const { return m_parent; }
    const ObjectList<GameObject>& children() const { return m_children; }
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

    // ---- transform (2D: position with a depth, rotation about z in degrees, scale). The world pose is kept
    // once worked out, until the object's own or a parent's pose changes.
    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) {
        if (p == m_localPosition) return;
        m_localPosition = p;
        PoseChanged();
    }
    float localRotation() const { return m_localRotation; }
    void SetLocalRotation(float degrees) {
        if (degrees == m_localRotation) return;
        m_localRotation = degrees;
        PoseChanged();
    }
    // Both at once: the objects below and the pose watchers hear of it once.
    void SetLocalPositionAndRotation(Vec3 p, float degrees) {
        if (p == m_localPosition && degrees == m_localRotation) return;
        m_localPosition = p;
        m_localRotation = degrees;
        PoseChanged();
    }
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) {
        if (s == m_localScale) return;
        m_localScale = s;
        PoseChanged();
    }
    Vec3 position() const {  // world
        if (!m_worldKnown) WorkOutWorldPose();
        return m_worldPosition;
    }
    void SetPosition(Vec3 p);
    float rotation() const {  // world degrees
        if (!m_worldKnown) WorkOutWorldPose();
        return m_worldRotation;
    }
    void SetRotation(float degrees);
    Vec3 lossyScale() const {
        if (!m_worldKnown) WorkOutWorldPose();
        return m_worldScale;
    }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    void Translate(Vec3 delta) { SetLocalPosition(m_localPosition + delta); }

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
        AttachComponent(std::move(c), Component::HooksNotOverridden<T>());
        return raw;
    }
    // A component made late where it would have stood in the engine's order had it been made at once: just
    // before `next`, a component of this object whose making Engine::ReserveSerial() preceded for it.
    // enabled: its state as it comes (OnEnable runs only when it comes enabled).
    template <typename T>
    T* AddComponentBefore(const Component& next, bool enabled) {
        auto c = std::make_shared<T>();
        Component* base = c.get();
        base->m_serial = next.m_serial - 1;
        base->m_enabled = enabled;
        T* raw = c.get();
        AttachComponent(std::move(c), Component::HooksNotOverridden<T>());
        return raw;
    }
    // Look-ups by type go through ComponentCast (no type names compared once a class has been met).
    template <typename T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = ComponentCast::To<T>(c.get())) return t;
        return nullptr;
    }
    // GetComponent<T>() remembered on the object for one type at a time, for a per-frame walk that asks
    // every object the same question each frame: the answer stands while the list of components does.
    template <typename T>
    T* GetComponentMemo() const {
        if (m_memo.type != &typeid(T) || (m_memo.found && m_memo.found->m_destroyed))
            m_memo = {&typeid(T), GetComponent<T>()};
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(const_cast<Component*>(m_memo.found));
        else
            return ComponentCast::To<T>(const_cast<Component*>(m_memo.found));
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = ComponentCast::To<T>(c.get())) out.push_back(t);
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
    const ComponentList& components() const { return m_components; }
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
    friend class DrawOrderBuilder;
    friend struct PoseWalk;
    template <typename T>
    friend class Ref;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        // What GetComponents<T>() finds, in its order, put into the one list (not into a list of each object's).
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = ComponentCast::To<T>(c.get())) out.push_back(t);
        for (auto& ch : m_children) ch->CollectInChildren<T>(out, includeInactive);
    }
    // baseHooks: the hooks the component's class leaves as they are (Component::HooksNotOverridden).
    void AttachComponent(std::shared_ptr<Component> c, uint8_t baseHooks);
    // The world pose of this object and every one below it is to be worked out again. A known pose implies
    // the parent's is known too, so the walk stops at the first object whose pose is not known.
    void PoseChanged() {
        if (m_poseWatchers != 0)
            ForgetWorldPoseAndTell();
        else if (m_worldKnown)
            ForgetWorldPose();
    }
    void ForgetWorldPose();
    // The same, then OnPoseChanged of the watching components at and below this object (once every pose
    // below is forgotten, so that a hook reads the new poses).
    void ForgetWorldPoseAndTell();
    // Adds to the count of pose watchers of this object and every parent.
    void CountPoseWatchers(int64_t delta);
    void WorkOutWorldPose() const;
    void Activate(bool becameActive);  // propagate hierarchy activation changes
    void Activate(bool becameActive, Engine& eng);
    void RefreshActiveInHierarchy();    // after this object's own flags or parent changed
    void DestroyNow();
    void SetSceneRecursive(Scene* s);
    std::shared_ptr<GameObject> DetachFromOwner();

    // The fields are laid out without holes (a map object is made of several of these), those that the
    // per-frame walks read first, in the order of the walks that read them: the pose walk (children, the
    // pose watchers and their count, the flags), working out the world pose (the flags, the parent, the world
    // and local pose), the culling, the draw order and the drawing (the flags, the parent, the world pose,
    // the draw-order fields and the remembered look-up). The rest (names, scene, the list of components, the
    // other flags) is read when objects are made, activated, destroyed or looked up by name.
    ObjectList<GameObject> m_children;  // one pointer: none is no block
    SmallPointerList<Component> m_ownPoseWatchers;  // the pose watchers on this object, in the order they started
    uint32_t m_poseWatchers = 0;  // components watching their pose on this object and below it
    mutable bool m_worldKnown = false;
    bool m_activeInHierarchy = true;
    int8_t m_layer = 0;
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    mutable Vec3 m_worldPosition{};
    mutable float m_worldRotation = 0;
    mutable Vec3 m_worldScale{1, 1, 1};
    float m_localRotation = 0;
    Vec3 m_localPosition{};
    Vec3 m_localScale{1, 1, 1};
    uint32_t m_drawOrderNode = 0;   // the sorting group it sorts in, in draw-order build m_drawOrderBuild
    uint32_t m_drawOrderBuild = 0;  // the low 32 bits of the build's number
    struct Memo {
        const std::type_info* type = nullptr;
        const Component* found = nullptr;  // the component found (destroyed ones are never the answer)
    };
    // Forgotten with every change of m_components.
    mutable Memo m_memo;
    // After the names: a component's destructor still reads its object's name.
    ObjectName m_name;
    Scene* m_scene = nullptr;
    [[no_unique_address]] ComponentList m_components;  // up to three in place; the flags below in its tail
    bool m_activeSelf = true;
    bool m_pendingDestroy = false;
    bool m_allAwoken = false;  // every component's Awake has run (activation then skips that step)

    // The walked fields above lie in the object's first 128 bytes (in at most three cache lines wherever the
    // allocator places it), and the object with its shared count and three components in place fits the
    // allocator's 224-byte class.
    static void CheckLayout() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(GameObject, m_children) == 16 && offsetof(GameObject, m_parent) == 40);
        static_assert(offsetof(GameObject, m_worldPosition) == 48 && offsetof(GameObject, m_localScale) == 92);
        static_assert(offsetof(GameObject, m_memo) + sizeof(Memo) == 128);
#pragma GCC diagnostic pop
        static_assert(sizeof(GameObject) == 200, "a scene object and its shared count: 216 of 224 bytes");
    }
};

inline std::shared_ptr<Component> Component::SharedSelf() const {
    if (!m_gameObject) return nullptr;
    for (auto& c : m_gameObject->m_components)
        if (c.get() == this) return c;
    return nullptr;
}

inline bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_gameObject && m_gameObject->activeInHierarchy();
}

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
const bool* Ref<T>::DeadFlag(const T* p) {
    if constexpr (std::is_base_of_v<GameObject, T>)
        return &static_cast<const GameObject*>(p)->m_destroyed;
    else if constexpr (std::is_base_of_v<Component, T>)
        return &static_cast<const Component*>(p)->m_destroyed;
    else if constexpr (std::is_polymorphic_v<T>) {
        auto* c = dynamic_cast<const Component*>(p);
        return c ? &c->m_destroyed : nullptr;
    } else
        return nullptr;
}

template <typename T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    const bool* dead = nullptr;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        m_ptr = std::static_pointer_cast<T>(p->shared_from_this());
        dead = &static_cast<const GameObject*>(p)->m_destroyed;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        // p is already the component's own address as a T: the count is shared with it, no cast to look up.
        auto* c = static_cast<Component*>(p);
        m_ptr = std::shared_ptr<T>(c->SharedSelf(), p);
        dead = &c->m_destroyed;
    } else {
        // Interfaces implemented by components: the owning component, found once, gives the count and the flag.
        auto* c = dynamic_cast<Component*>(p);
        if (!c) return;
        m_ptr = std::shared_ptr<T>(c->SharedSelf(), p);
        dead = &c->m_destroyed;
    }
    if (m_ptr.expired()) return;
    m_bits = Pack(p, dead);
}

// Calls fn(GameObject*) for each child of o as the list is now, for a walk during which fn may change the tree:
// the children are held on one stack for the thread, each level putting its children on top and taking them off
// again, so a walk down a tree makes no list.
std::vector<std::shared_ptr<GameObject>>& ChildWalkStack();
template <typename Fn>
void ForEachChildAsNow(const GameObject& o, Fn&& fn) {
    auto& walk = ChildWalkStack();
    const size_t base = walk.size();
    struct Off {
        std::vector<std::shared_ptr<GameObject>>& walk;
        size_t base;
        ~Off() { walk.resize(base); }
    } off{walk, base};
    walk.insert(walk.end(), o.children().begin(), o.children().end());
    const size_t top = walk.size();
    for (size_t i = base; i < top; ++i) fn(walk[i].get());
}

// Convenience: a weak handle to whatever is given.
template <typename T>
Ref<T> MakeRef(T* p) {
    return Ref<T>(p);
}

}  // namespace engine
