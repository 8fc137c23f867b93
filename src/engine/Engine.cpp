#include "engine/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"

#ifndef GAME_BUILD_DATA_DIR
#define GAME_BUILD_DATA_DIR "data"
#endif

namespace engine {

namespace {
Engine* s_current = nullptr;
}

std::string BuildDataDir() { return GAME_BUILD_DATA_DIR; }

Engine& Engine::Current() {
    if (!s_current) {
        LogError("no engine running");
        std::abort();
    }
    return *s_current;
}

bool Engine::HasCurrent() { return s_current != nullptr; }

Engine::Engine(EngineConfig config) : m_config(std::move(config)) {
    s_current = this;
    if (m_config.manualClock)
        m_clock = std::make_unique<ManualClock>();
    else
        m_clock = std::make_unique<RealClock>();
    m_time.SetClock(m_clock.get());
    m_lastMonotonic = m_clock->MonotonicSeconds();
    if (!m_config.dataDir.empty()) {
        m_dataFolder = DataFolder(m_config.dataDir);
        m_prefs = std::make_unique<Preferences>((std::filesystem::path(m_config.dataDir) / "prefs.json").string());
    } else {
        m_prefs = std::make_unique<Preferences>();
    }
    m_resources.SetRoot(m_config.resourcesDir.empty() ? BuildDataDir() : m_config.resourcesDir);
    if (m_config.withRenderer)
        SetRenderer(CreateSdlRenderer(m_config.headless, m_config.width, m_config.height, m_config.title));
}

Engine::~Engine() {
    m_quitEvent.Raise();
    // Tear down every scene while the engine is still current, so that destroy hooks can reach it.
    m_scenes.UnloadActive();
    auto roots = m_scenes.persistentScene().m_roots;
    for (auto& r : roots) GameObject::DestroyImmediate(r.get());
    m_routines.clear();
    m_graveyard.clear();
    m_services.clear();
    m_resources.ClearCache();
    m_renderer.reset();
    if (s_current == this) s_current = nullptr;
}

void Engine::SetRenderer(std::unique_ptr<IRenderer> r) {
    m_renderer = std::move(r);
    m_resources.SetRenderer(m_renderer.get());
}

size_t Engine::componentCount() const { return m_components.items.size() - m_components.holes; }

bool Engine::ComponentList::Remove(uint64_t serial, const Component* c) {
    auto it = std::lower_bound(items.begin(), items.end(), serial,
                               [](const std::pair<uint64_t, Component*>& e, uint64_t s) { return e.first < s; });
    if (it == items.end() || it->first != serial || it->second != c) return false;
    it->second = nullptr;
    ++holes;
    return true;
}

void Engine::ComponentList::Compact() {
    if (holes == 0) return;
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& e) { return e.second == nullptr; }),
                items.end());
    holes = 0;
}

namespace {
void SortByExecutionOrder(std::vector<Component*>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](Component* a, Component* b) { return a->executionOrder() < b->executionOrder(); });
}
}  // namespace

void Engine::RegisterComponent(Component* c) {
    c->m_serial = ++m_nextSerial;
    m_components.Add(c->m_serial, c);
    m_dirty = true;
    for (auto& [type, list] : m_typed)
        if (list.matches(c)) {
            list.members.Add(c->m_serial, c);
            list.dirty = true;
        }
}

void Engine::UnregisterComponent(Component* c) {
    if (!m_components.Remove(c->m_serial, c)) return;
    m_dirty = true;
    for (auto& [type, list] : m_typed)
        if (list.members.Remove(c->m_serial, c)) list.dirty = true;
}

const std::vector<Component*>& Engine::Snapshot() {
    if (m_dirty) {
        m_components.Compact();
        m_sorted.clear();
        m_sorted.reserve(m_components.items.size());
        for (auto& e : m_components.items) m_sorted.push_back(e.second);
        SortByExecutionOrder(m_sorted);
        m_dirty = false;
    }
    return m_sorted;
}

const std::vector<Component*>& Engine::OfType(std::type_index type, bool (*matches)(Component*)) {
    auto [it, made] = m_typed.try_emplace(type);
    TypedList& list = it->second;
    if (made) {
        list.matches = matches;
        for (auto& e : m_components.items)
            if (e.second && matches(e.second)) list.members.Add(e.first, e.second);
    }
    if (list.dirty) {
        list.members.Compact();
        list.sorted.clear();
        list.sorted.reserve(list.members.items.size());
        for (auto& e : list.members.items) list.sorted.push_back(e.second);
        SortByExecutionOrder(list.sorted);
        list.dirty = false;
    }
    return list.sorted;
}

void Engine::ScheduleDestroy(GameObject* obj) { m_pendingObjects.emplace_back(obj); }
void Engine::ScheduleDestroy(Component* c) { m_pendingComponents.emplace_back(c); }

void Engine::AddRoutine(std::shared_ptr<RoutineState> s) { m_routines.push_back(std::move(s)); }

void Engine::StopRoutinesOf(Component* owner) {
    for (auto& r : m_routines)
        if (r->owner == owner) r->stopped = true;
}

void Engine::ResumeRoutine(RoutineState& s) {
    if (!s.running() || !s.handle || s.executing) return;
    s.wait = WaitKind::None;
    s.child.reset();
    s.executing = true;
    s.handle.resume();
    s.executing = false;
    if (s.handle.done()) s.done = true;
}

void Engine::ResumeRoutines(bool endOfFrame) {
    auto list = m_routines;  // routines started meanwhile wait for the next pass
    const int64_t frame = m_time.frameCount();
    for (auto& r : list) {
        if (!r->running()) continue;
        auto owner = r->ownerWeak.lock();
        if (!owner || owner->destroyed() || !owner->isActiveAndEnabled()) {
            r->stopped = true;
            continue;
        }
        bool go = false;
        switch (r->wait) {
            case WaitKind::EndOfFrame: go = endOfFrame; break;
            case WaitKind::NextFrame: go = !endOfFrame && frame > r->setFrame; break;
            case WaitKind::Seconds: go = !endOfFrame && m_time.time() >= r->resumeAt - 1e-9; break;
            case WaitKind::UnscaledSeconds: go = !endOfFrame && m_time.unscaledTime() >= r->resumeAt - 1e-9; break;
            case WaitKind::Until:
                if (!endOfFrame && frame > r->setFrame) {
                    try {
                        go = !r->condition || r->condition();
                    } catch (const std::exception& e) {
                        LogError(std::string("routine condition failed: ") + e.what());
                        r->stopped = true;
                    }
                }
                break;
            case WaitKind::Child: go = !r->child || !r->child->running(); break;
            case WaitKind::None: go = !endOfFrame; break;
        }
        if (go) ResumeRoutine(*r);
    }
    // Forget finished routines that are not executing.
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const std::shared_ptr<RoutineState>& r) { return !r->running() && !r->executing; }),
                     m_routines.end());
}

void Engine::RunStarts() {
    for (Component* c : std::vector<Component*>(Snapshot())) {
        if (!c || c->m_destroyed || c->m_started || !c->isActiveAndEnabled()) continue;
        c->m_started = true;
        try {
            c->Start();
        } catch (const std::exception& e) {
            LogError(std::string("Start failed on '") + c->name() + "': " + e.what());
        }
    }
}

template <typename Fn>
static void RunPhase(const std::vector<Component*>& comps, const char* phase, Fn fn) {
    for (Component* c : comps) {
        if (!c || c->destroyed() || !c->isActiveAndEnabled()) continue;
        try {
            fn(c);
        } catch (const std::exception& e) {
            LogError(std::string(phase) + " failed on '" + c->name() + "': " + e.what());
        }
    }
}

void Engine::ProcessDestroys() {
    while (!m_pendingObjects.empty() || !m_pendingComponents.empty()) {
        auto objs = std::move(m_pendingObjects);
        m_pendingObjects.clear();
        for (auto& o : objs)
            if (auto* p = o.get()) p->DestroyNow();
        auto comps = std::move(m_pendingComponents);
        m_pendingComponents.clear();
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c) continue;
            auto keep = c->shared_from_this();
            StopRoutinesOf(c);
            if (c->m_enabledCalled) {
                c->m_enabledCalled = false;
                c->OnDisable();
            }
            c->m_destroyed = true;
            if (c->m_awoken) c->OnDestroy();
            UnregisterComponent(c);
            auto& list = c->m_gameObject->m_components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
    }
}

void Engine::Frame(float delta) {
    if (auto* mc = manualClock()) mc->Advance(delta);
    m_time.BeginFrame(delta);
    m_inFrame = true;
    try {
        m_beforeFrame.Raise();
    } catch (const std::exception& e) {
        LogError(std::string("before-frame hook failed: ") + e.what());
    }
    RunStarts();
    {
        auto comps = Snapshot();
        RunPhase(comps, "EarlyUpdate", [](Component* c) { c->EarlyUpdate(); });
    }
    RunStarts();
    {
        auto comps = Snapshot();
        RunPhase(comps, "Update", [](Component* c) { c->Update(); });
    }
    ResumeRoutines(false);
    {
        auto comps = Snapshot();
        RunPhase(comps, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    }
    if (m_renderer) {
        m_renderer->BeginFrame(Color::Black());
        RenderCameras(*m_renderer);
        try {
            m_afterFrame.Raise();
        } catch (const std::exception& e) {
            LogError(std::string("after-frame hook failed: ") + e.what());
        }
        m_renderer->EndFrame();
    } else {
        UpdateVisibility({m_config.width, m_config.height});
        try {
            m_afterFrame.Raise();
        } catch (const std::exception& e) {
            LogError(std::string("after-frame hook failed: ") + e.what());
        }
    }
    ResumeRoutines(true);
    ProcessDestroys();
    m_scenes.ProcessPendingLoad();
    ProcessDestroys();
    m_graveyard.clear();
    m_inFrame = false;
}

void Engine::Step(int n) {
    for (int i = 0; i < n; ++i) Frame(m_config.fixedDelta);
}

bool Engine::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Frame(m_config.fixedDelta);
    }
    return pred();
}

}  // namespace engine
