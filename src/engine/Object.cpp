#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefetch.h"
#include "engine/Scene.h"

namespace engine {

// ---------------------------------------------------------------- Component

Component::~Component() = default;

const std::string& Component::name() const { return m_gameObject->name(); }

void Component::MarkEnabled(bool on) {
    m_enabledCalled = on;
    if (inFrameWalk()) Engine::Current().SetLive(this, on);
}

void Component::SkipFrameHook(FrameHook hook, bool skip) {
    const auto bit = static_cast<uint8_t>(hook);
    if (((m_skippedHooks & bit) != 0) == skip) return;
    if (skip)
        m_skippedHooks |= bit;
    else
        m_skippedHooks &= static_cast<uint8_t>(~bit);
    // Not yet registered: the engine reads the bits when it registers the component.
    if (m_serial != 0 && !m_destroyed && Engine::HasCurrent()) Engine::Current().HookSkipChanged(this, bit);
}

void Component::WatchPose(bool watch) {
    if (watch == m_watchingPose || (watch && m_destroyed)) return;
    m_watchingPose = watch;
    if (!m_gameObject) return;
    auto& own = m_gameObject->m_ownPoseWatchers;
    if (watch)
        own.push_back(this);
    else
        own.erase(this);
    m_gameObject->CountPoseWatchers(watch ? 1 : -1);
}

void Component::SetEnabled(bool e) {
    if (m_enabled == e) return;
    m_enabled = e;
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || m_destroyed) return;
    if (e) {
        if (!m_awoken) {
            m_awoken = true;
            Awake();
        }
        if (!m_enabledCalled && m_enabled) {
            MarkEnabled(true);
            OnEnable();
        }
    } else if (m_enabledCalled) {
        MarkEnabled(false);
        Engine::Current().StopRoutinesOf(this);
        OnDisable();
    }
}

std::shared_ptr<RoutineState> Component::StartRoutine(Routine routine) {
    auto state = routine.state();
    if (!state) return nullptr;
    if (!isActiveAndEnabled()) {
        LogWarning("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return nullptr;
    }
    state->owner = this;
    state->ownerWeak = SharedSelf();
    m_startedRoutines = true;
    auto& eng = Engine::Current();
    eng.AddRoutine(state);
    eng.ResumeRoutine(*state);
    return state;
}

void Component::StopRoutine(const std::shared_ptr<RoutineState>& routine) {
    if (routine) routine->stopped = true;
}

void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(this); }

// ---------------------------------------------------------------- GameObject

void PackFailed() {
    std::fputs("a weak handle's target lies outside the 48-bit address space\n", stderr);
    std::abort();
}

GameObject::GameObject(ObjectName name) : m_name(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(ObjectName name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    if (parent) {
        raw->m_parent = parent;
        raw->m_scene = parent->m_scene;
        parent->m_children.push_back(std::move(obj));
        raw->RefreshActiveInHierarchy();
    } else {
        Scene* s = Engine::Current().scenes().activeScene();
        if (!s) s = &Engine::Current().scenes().persistentScene();
        raw->m_scene = s;
        s->m_roots.push_back(std::move(obj));
    }
    return raw;
}

GameObject* GameObject::CreateInScene(ObjectName name, Scene& scene) {
    auto obj = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->m_scene = &scene;
    scene.m_roots.push_back(std::move(obj));
    return raw;
}

GameObject* GameObject::FindChild(const std::string& name) const {
    auto slash = name.find('/');
    std::string head = slash == std::string::npos ? name : name.substr(0, slash);
    for (auto& c : m_children)
        if (!c->m_destroyed && c->m_name == head)
            return slash == std::string::npos ? c.get() : c->FindChild(name.substr(slash + 1));
    return nullptr;
}

GameObject* GameObject::FindDescendant(const std::string& name) const {
    for (auto& c : m_children) {
        if (c->m_destroyed) continue;
        if (c->m_name == name) return c.get();
        if (auto* d = c->FindDescendant(name)) return d;
    }
    return nullptr;
}

int GameObject::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : (m_scene ? m_scene->m_roots : m_children);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    auto self = *it;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

std::shared_ptr<GameObject> GameObject::DetachFromOwner() {
    auto& list = m_parent ? m_parent->m_children : (m_scene ? m_scene->m_roots : m_children);
    // From the back: what leaves is mostly what came last (pools hand out the last recycled first).
    auto rit = std::find_if(list.rbegin(), list.rend(), [this](auto& p) { return p.get() == this; });
    if (rit == list.rend()) return nullptr;
    auto it = std::next(rit).base();
    auto self = std::move(*it);
    list.erase(it);
    if (m_poseWatchers != 0 && m_parent) m_parent->CountPoseWatchers(-static_cast<int64_t>(m_poseWatchers));
    return self;
}

void GameObject::SetSceneRecursive(Scene* s) {
    if (m_scene == s) return;  // every object below is in its parent's scene already
    m_scene = s;
    for (auto& c : m_children) c->SetSceneRecursive(s);
}

bool GameObject::IsChildOf(const GameObject* other) const {
    for (const GameObject* p = this; p; p = p->m_parent)
        if (p == other) return true;
    return false;
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->m_parent) r = r->m_parent;
    return r;
}

namespace {

// Every object from p up is at the origin, unturned and unscaled (no parent counts as such a chain).
bool AtRestAtOrigin(const GameObject* p) {
    for (; p; p = p->parent())
        if (p->localPosition() != Vec3{0, 0, 0} || p->localRotation() != 0 || p->localScale() != Vec3{1, 1, 1})
            return false;
    return true;
}

bool NegativeZero(float v) { return v == 0 && std::signbit(v); }

}  // namespace

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(this)) {
        LogError("cannot parent '" + m_name.str() + "' under its own descendant");
        return;
    }
    const bool wasActive = activeInHierarchy();
    const Vec3 wp = position();
    const float wr = rotation();
    const Vec3 ws = lossyScale();
    // Between two parents at rest at the origin the world poses below keep their very bits (a parent adds 0 and
    // scales by 1; only a -0 of this object's own would turn +0): nothing to forget, no watcher to tell.
    const bool posesStay = AtRestAtOrigin(m_parent) && AtRestAtOrigin(parent) && !NegativeZero(m_localPosition.x) &&
                           !NegativeZero(m_localPosition.y) && !NegativeZero(m_localPosition.z) &&
                           !NegativeZero(m_localRotation);
    auto self = DetachFromOwner();
    if (!self) return;
    m_parent = parent;
    if (!posesStay) PoseChanged();
    if (parent) {
        SetSceneRecursive(parent->m_scene);
        parent->m_children.push_back(std::move(self));
        if (m_poseWatchers != 0) parent->CountPoseWatchers(m_poseWatchers);
    } else {
        if (!m_scene) SetSceneRecursive(Engine::Current().scenes().activeScene());
        m_scene->m_roots.push_back(std::move(self));
    }
    RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) Activate(nowActive);
}

namespace {

// Up the chain of parents from o, each level's pose applied to the point in turn (a loop: the chain of a
// figure's part is several levels deep, and every placed part goes up the whole of it).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Vec3 UpTheChain(const GameObject* o, Vec3 p) {
    for (; o; o = o->parent()) {
        const Vec3 at = o->localPosition(), s = o->localScale();
        const float turn = o->localRotation();
        if (turn == 0) {
            // Unturned (most objects): the same sums without the turn.
            p = {at.x + p.x * s.x, at.y + p.y * s.y, at.z + p.z * s.z};
            continue;
        }
        const float rad = turn * kDeg2Rad;
        const float c = std::cos(rad), sn = std::sin(rad);
        const float sx = p.x * s.x, sy = p.y * s.y;
        p = {at.x + c * sx - sn * sy, at.y + sn * sx + c * sy, at.z + p.z * s.z};
    }
    return p;
}

}  // namespace

Vec3 GameObject::TransformPoint(Vec3 local) const { return UpTheChain(this, local); }

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    Vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    const float rad = -m_localRotation * kDeg2Rad;
    const float c = std::cos(rad), s = std::sin(rad);
    const float dx = p.x - m_localPosition.x, dy = p.y - m_localPosition.y;
    const float rx = c * dx - s * dy, ry = s * dx + c * dy;
    return {m_localScale.x != 0 ? rx / m_localScale.x : 0, m_localScale.y != 0 ? ry / m_localScale.y : 0,
            m_localScale.z != 0 ? (p.z - m_localPosition.z) / m_localScale.z : 0};
}

void GameObject::ForgetWorldPose() {
    m_worldKnown = false;
    for (auto& ch : m_children)
        if (ch->m_worldKnown) ch->ForgetWorldPose();
}

namespace {

// The watchers one pose change tells, in the order of a walk down from the object that changed (on the stack
// for a few).
class Watchers {
public:
    void Add(Component* c) {
        if (m_size < kLocal)
            m_local[m_size] = c;
        else
            m_more.push_back(c);
        ++m_size;
    }
    size_t size() const { return m_size; }
    Component* operator[](size_t i) const { return i < kLocal ? m_local[i] : m_more[i - kLocal]; }

private:
    static constexpr size_t kLocal = 96;  // a dressed person's figure holds about 40
    Component* m_local[kLocal];
    size_t m_size = 0;
    std::vector<Component*> m_more;
};

}  // namespace

struct PoseWalk {
    // The fields a walk reads of an object, from its list of children to its count of watchers (its list of
    // watchers lies between them): at most two cache lines, each holding one of the two ends.
    static void AskForWalkedFields(const GameObject& o) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(GameObject, m_poseWatchers) + sizeof(uint32_t) - offsetof(GameObject, m_children) <= 64);
        static_assert(offsetof(GameObject, m_ownPoseWatchers) > offsetof(GameObject, m_children) &&
                      offsetof(GameObject, m_ownPoseWatchers) < offsetof(GameObject, m_poseWatchers));
#pragma GCC diagnostic pop
        Prefetch(&o.m_children);
        Prefetch(&o.m_poseWatchers);
    }
    // Below this many watchers a walk is not asked for ahead (AskAhead).
    static constexpr uint32_t kFewWatchers = 8;
    // Asks for the memory that the walk below o reads, a level of the tree at a time: the lists of children and
    // of watchers of every object on a level together, then every child's fields together. Walked depth first
    // (Forget), each object with children would wait for its list and then for its first child, one after the
    // other; asked for so, the walk waits for about two loads a level.
    static void AskAhead(GameObject& o) {
        // The objects met, a level after another (on the stack; past its room the rest is not asked for).
        constexpr size_t kRoom = 256;  // a dressed person's figure holds about 40
        GameObject* met[kRoom];
        met[0] = &o;
        size_t first = 0, end = 1;
        while (first < end) {
            for (size_t i = first; i < end; ++i) {
                if (!met[i]->m_children.empty()) Prefetch(met[i]->m_children.data());
                Prefetch(met[i]->m_ownPoseWatchers.begin());
            }
            size_t next = end;
            for (size_t i = first; i < end && next < kRoom; ++i)
                for (const auto& ch : met[i]->m_children) {
                    if (next == kRoom) break;
                    AskForWalkedFields(*ch);
                    met[next++] = ch.get();
                }
            // The ones the walk goes into (Forget, or ForgetWorldPose below a known pose).
            size_t kept = end;
            for (size_t i = end; i < next; ++i)
                if (met[i]->m_poseWatchers != 0 || met[i]->m_worldKnown) met[kept++] = met[i];
            first = end;
            end = kept;
        }
        // The list is this pass's only result besides the asking: kept, so that the compiler keeps the pass
        // (GCC drops a loop that only asks).
#if defined(__GNUC__)
        asm volatile("" : : "r"(met) : "memory");
#endif
    }

    // Forgets the world poses at and below o, gathering the watchers there.
    static void Forget(GameObject& o, Watchers& told) {
        o.m_worldKnown = false;
        for (Component* c : o.m_ownPoseWatchers) told.Add(c);  // destroyed ones are passed over when told
        // Every child's counts are read, and those with watchers walked: their memory is asked for at once.
        for (const auto& ch : o.m_children) {
            AskForWalkedFields(*ch);
        }
        for (const auto& ch : o.m_children)
            if (ch->m_poseWatchers != 0)
                Forget(*ch, told);
            else if (ch->m_worldKnown)
                ch->ForgetWorldPose();
    }
};

void GameObject::ForgetWorldPoseAndTell() {
    Watchers told;
    // A walk that reaches a few watchers (a limb's parts) is short: the walk's own asking for each level's
    // children is enough there.
    if (!m_children.empty() && m_poseWatchers > PoseWalk::kFewWatchers) PoseWalk::AskAhead(*this);
    PoseWalk::Forget(*this, told);
    // A watcher's flags and class, and for a renderer the fields its hook reads (past the component's own).
    auto ask = [&told](size_t i) {
        const char* c = reinterpret_cast<const char*>(told[i]);
        Prefetch(c);
        Prefetch(c + sizeof(Component) - 8);
        Prefetch(c + sizeof(Component) + 56);
#if defined(__GNUC__)
        asm volatile("" : : "r"(c) : "memory");
#endif
    };
    const size_t n = told.size();
    for (size_t i = 0; i < std::min<size_t>(kPrefetchAhead, n); ++i) ask(i);
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) ask(i + kPrefetchAhead);
        if (Component* c = told[i]; c->m_watchingPose && !c->m_destroyed && !c->m_poseNoticesHeld) c->OnPoseChanged();
    }
}

void GameObject::CountPoseWatchers(int64_t delta) {
    for (GameObject* o = this; o; o = o->m_parent) o->m_poseWatchers = static_cast<uint32_t>(o->m_poseWatchers + delta);
}

void GameObject::WorkOutWorldPose() const {
    if (m_parent) {
        if (!m_parent->m_worldKnown) m_parent->WorkOutWorldPose();
        m_worldPosition = UpTheChain(m_parent, m_localPosition);
        m_worldRotation = m_parent->m_worldRotation + m_localRotation;
        const Vec3 p = m_parent->m_worldScale;
        m_worldScale = {p.x * m_localScale.x, p.y * m_localScale.y, p.z * m_localScale.z};
    } else {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_worldKnown = true;
}

void GameObject::SetPosition(Vec3 p) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

void GameObject::SetRotation(float degrees) {
    SetLocalRotation(m_parent ? degrees - m_parent->rotation() : degrees);
}

void GameObject::RefreshActiveInHierarchy() {
    const bool now = m_activeSelf && !m_destroyed && (!m_parent || m_parent->m_activeInHierarchy);
    if (now == m_activeInHierarchy) return;  // then nothing below changes either
    m_activeInHierarchy = now;
    for (auto& ch : m_children) ch->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    const bool parentActive = !m_parent || m_parent->activeInHierarchy();
    m_activeSelf = active;
    RefreshActiveInHierarchy();
    if (parentActive && !m_destroyed) Activate(active);
}

namespace {

// The members of a list as they are now, for a walk during which callbacks may change the list: raw pointers
// (destroyed objects stay alive until the frame ends), on the stack for short lists.
template <typename T>
class Snapshot {
public:
    explicit Snapshot(const ObjectList<T>& list) : m_size(list.size()) {
        T** to = m_local;
        if (m_size > kLocal) {
            m_heap.resize(m_size);
            to = m_heap.data();
        }
        for (size_t i = 0; i < m_size; ++i) to[i] = list[i].get();
    }
    T* const* begin() const { return m_size > kLocal ? m_heap.data() : m_local; }
    T* const* end() const { return begin() + m_size; }

private:
    static constexpr size_t kLocal = 48;  // a person's figure has an object with about 30 children
    size_t m_size;
    T* m_local[kLocal];
    std::vector<T*> m_heap;
};

}  // namespace

std::vector<std::shared_ptr<GameObject>>& ChildWalkStack() {
    static thread_local std::vector<std::shared_ptr<GameObject>> walk;
    return walk;
}

void GameObject::Activate(bool becameActive) { Activate(becameActive, Engine::Current()); }

void GameObject::Activate(bool becameActive, Engine& eng) {
    // Called when this object's activeInHierarchy changed; children that are themselves inactive keep still.
    // The components are walked by place, not through a copy: hooks may add components (at the end; those
    // are enabled as they are added) but none leaves the list before the frame ends. Only the hooks a class
    // has are called, and only the engine's walks a component is in are told.
    const size_t count = m_components.size();
    if (becameActive) {
        if (!activeInHierarchy()) return;
        if (!m_allAwoken) {
            // Those added from here on wake as they are added, unless the object is inactive by then
            // (AttachComponent clears the flag again).
            m_allAwoken = true;
            for (size_t i = 0; i < count && i < m_components.size(); ++i) {
                Component* c = m_components[i].get();
                if (c->m_destroyed || c->m_awoken) continue;
                c->m_awoken = true;
                c->Awake();
            }
        }
        for (size_t i = 0; i < count && i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (c->m_destroyed || !c->m_enabled || c->m_enabledCalled || !activeInHierarchy()) continue;
            c->m_enabledCalled = true;
            if (c->inFrameWalk()) eng.SetLive(c, true);
            if (!(c->m_baseHooks & Component::kEnableHook)) c->OnEnable();
        }
    } else {
        for (size_t i = 0; i < count && i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (c->m_destroyed || !c->m_enabledCalled) continue;
            c->m_enabledCalled = false;
            if (c->inFrameWalk()) eng.SetLive(c, false);
            if (c->m_startedRoutines) eng.StopRoutinesOf(c);
            if (!(c->m_baseHooks & Component::kDisableHook)) c->OnDisable();
        }
    }
    switch (m_children.size()) {
        case 0: return;
        case 1: {  // most objects of a figure have one child or none: no copy of the list
            GameObject* ch = m_children[0].get();
            if (ch->m_activeSelf) ch->Activate(becameActive, eng);
            return;
        }
        default: {
            const Snapshot<GameObject> kids(m_children);
            for (GameObject* ch : kids)
                if (ch->m_activeSelf) ch->Activate(becameActive, eng);
        }
    }
}

void GameObject::AttachComponent(std::shared_ptr<Component> c, uint8_t baseHooks) {
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_baseHooks |= baseHooks;
    m_components.push_back(std::move(c));
    if (raw->m_watchingPose) {
        m_ownPoseWatchers.push_back(raw);
        CountPoseWatchers(1);
    }
    m_memo.type = nullptr;
    Engine::Current().RegisterComponent(raw);
    if (!activeInHierarchy()) m_allAwoken = false;
    if (activeInHierarchy()) {
        raw->m_awoken = true;
        raw->Awake();
        if (raw->m_enabled && !raw->m_destroyed && activeInHierarchy()) {
            raw->MarkEnabled(true);
            if (!(raw->m_baseHooks & Component::kEnableHook)) raw->OnEnable();
        }
    }
}

void GameObject::DestroyComponent(Component* c) {
    if (c) Engine::Current().ScheduleDestroy(c);
}

void GameObject::Destroy(GameObject* obj) {
    if (!obj || obj->m_destroyed || obj->m_pendingDestroy) return;
    obj->m_pendingDestroy = true;
    Engine::Current().ScheduleDestroy(obj);
}

void GameObject::DestroyImmediate(GameObject* obj) {
    if (!obj || obj->m_destroyed) return;
    obj->DestroyNow();
}

namespace {

// What a destroy walks, its components and then its children, copied for the walk (what they run may change
// the lists) onto one stack for the thread rather than into a list of its own: a walk puts its entries on top
// and takes them off, first to last, when it ends (returned or thrown through), so a destroy nested in one (a
// component's OnDestroy destroying another object, a child's own walk) stacks its entries above and has taken
// them off again when the walk goes on. The stack is made with room for the walks of a scene's end, so that a
// destroy allocates nothing. A walk is read by index: a nested one may move the entries, not what they keep.
template <typename T>
class DestroyWalk {
public:
    template <typename List>
    explicit DestroyWalk(const List& list) : m_stack(Stack()), m_from(m_stack.size()) {
        m_stack.insert(m_stack.end(), list.begin(), list.end());
        m_to = m_stack.size();
    }
    DestroyWalk(const DestroyWalk&) = delete;
    DestroyWalk& operator=(const DestroyWalk&) = delete;
    // Each entry is let go with the stack as it was, so that what its release runs may walk again.
    ~DestroyWalk() {
        for (size_t i = m_from; i < m_to; ++i) m_stack[i].reset();
        m_stack.resize(m_from);
    }
    size_t size() const { return m_to - m_from; }
    T* operator[](size_t i) const { return m_stack[m_from + i].get(); }

private:
    static std::vector<std::shared_ptr<T>>& Stack() {
        thread_local std::vector<std::shared_ptr<T>> stack = [] {
            std::vector<std::shared_ptr<T>> made;
            made.reserve(256);
            return made;
        }();
        return stack;
    }
    std::vector<std::shared_ptr<T>>& m_stack;
    size_t m_from, m_to = 0;
};

}  // namespace

void GameObject::DestroyNow() {
    if (m_destroyed) return;
    auto keep = shared_from_this();
    if (activeInHierarchy()) Activate(false);
    m_destroyed = true;
    RefreshActiveInHierarchy();
    auto& eng = Engine::Current();
    const DestroyWalk<Component> comps(m_components);
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (c->m_destroyed) continue;
        eng.StopRoutinesOf(c);
        c->m_destroyed = true;
        if (c->m_awoken) c->OnDestroy();
        eng.UnregisterComponent(c);
    }
    const DestroyWalk<GameObject> kids(m_children);
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->DestroyNow();
    DetachFromOwner();
    m_parent = nullptr;
    PoseChanged();
    m_children.clear();
    eng.KeepAlive(std::move(keep));
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* r = obj->root();
    auto& persistent = Engine::Current().scenes().persistentScene();
    if (r->m_scene == &persistent) return;
    auto self = r->DetachFromOwner();
    if (!self) return;
    r->SetSceneRecursive(&persistent);
    persistent.m_roots.push_back(std::move(self));
}

}  // namespace engine
