#include "engine/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <typeinfo>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Prefetch.h"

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
    for (int p = 0; p < kPhaseCount; ++p) m_phases[p].phase = p;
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

size_t Engine::componentCount() const { return m_componentCount; }

size_t Engine::frameWalkEntries() const {
    return m_phases[kEarlyPhase].size() + m_phases[kUpdatePhase].size() + m_phases[kLatePhase].size();
}

namespace {
bool EntryLess(int order, uint64_t serial, int otherOrder, uint64_t otherSerial) {
    return order != otherOrder ? order < otherOrder : serial < otherSerial;
}
}  // namespace

void Engine::ComponentList::Place(size_t from) {
    if (phase < 0) return;
    for (size_t i = from; i < items.size(); ++i)
        if (items[i].c) items[i].c->m_slots[phase] = static_cast<uint32_t>(i);
    runs.resize((items.size() + 63) / 64);
    // Bits past the end are never read: NextRun stops at the size.
    for (size_t i = from; i < items.size(); ++i) MarkRun(i);
}

void Engine::ComponentList::MarkRun(size_t i) {
    if (phase < 0) return;
    const uint64_t bit = uint64_t(1) << (i % 64);
    const bool run = i < items.size() && items[i].c && items[i].live && !items[i].skipped;
    ++runChanges;
    if (run) runs[i / 64] |= bit;
    else runs[i / 64] &= ~bit;
}

size_t Engine::ComponentList::NextRun(size_t from) const {
    const size_t n = items.size();
    if (from >= n) return n;
    size_t w = from / 64;
    uint64_t bits = runs[w] & (~uint64_t(0) << (from % 64));
    while (!bits) {
        if (++w >= runs.size()) return n;
        bits = runs[w];
    }
    return std::min(n, w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
}

void Engine::ComponentList::Add(Component* c) {
    const bool skipped = phase > 0 && (c->m_skippedHooks & kPhaseHook[phase]) != 0;
    const Entry e{c, c->m_serial, c->m_order, c->m_enabledCalled, skipped};
    if (items.empty() || !EntryLess(e.order, e.serial, items.back().order, items.back().serial)) {
        items.push_back(e);
        Place(items.size() - 1);
        return;
    }
    auto at = std::upper_bound(items.begin(), items.end(), e, [](const Entry& x, const Entry& y) {
        return EntryLess(x.order, x.serial, y.order, y.serial);
    });
    const size_t index = static_cast<size_t>(at - items.begin());
    items.insert(at, e);
    Place(index);
}

bool Engine::ComponentList::Remove(const Component* c) {
    if (phase >= 0) {
        const uint32_t slot = c->m_slots[phase];
        if (slot >= items.size() || items[slot].c != c) return false;
        items[slot].c = nullptr;
        items[slot].live = false;
        MarkRun(slot);
        const_cast<Component*>(c)->m_slots[phase] = Component::kNoSlot;
        ++holes;
        return true;
    }
    const Entry key{nullptr, c->m_serial, c->m_order, 0, 0};
    auto it = std::lower_bound(items.begin(), items.end(), key, [](const Entry& x, const Entry& y) {
        return EntryLess(x.order, x.serial, y.order, y.serial);
    });
    if (it == items.end() || it->serial != c->m_serial || it->c != c) return false;
    it->c = nullptr;
    ++holes;
    return true;
}

void Engine::ComponentList::CompactIfSparse() {
    if (holes <= 32 || holes * 4 <= items.size()) return;
    Compact();
    if (items.capacity() > 4 * items.size() + 256) items.shrink_to_fit();
}

void Engine::ComponentList::Compact() {
    if (holes == 0) return;
    items.erase(std::remove_if(items.begin(), items.end(), [](const Entry& e) { return e.c == nullptr; }),
                items.end());
    holes = 0;
    Place(0);
}

void Engine::SetLive(Component* c, bool on) {
    for (int p = 0; p < kPhaseCount; ++p) {
        const uint32_t slot = c->m_slots[p];
        if (slot == Component::kNoSlot) continue;  // not in this walk (most components are in none)
        ComponentList& list = m_phases[p];
        if (slot >= list.items.size() || list.items[slot].c != c) continue;
        ComponentList::Entry& e = list.items[slot];
        e.live = on;
        // MarkRun for an entry known to be there.
        const uint64_t bit = uint64_t(1) << (slot % 64);
        ++list.runChanges;
        if (on && !e.skipped)
            list.runs[slot / 64] |= bit;
        else
            list.runs[slot / 64] &= ~bit;
    }
}

void Engine::RegisterComponent(Component* c) {
    if (c->m_serial == 0) c->m_serial = ++m_nextSerial;  // else reserved for it (ReserveSerial)
    c->m_order = std::clamp(c->executionOrder(), -kOrderLimit, kOrderLimit);
    if (auto known = m_classHooks.find(std::type_index(typeid(*c))); known != m_classHooks.end())
        c->m_baseHooks |= known->second;
    c->m_registered = true;
    ++m_componentCount;
    for (auto& [type, list] : m_typed)
        if (list.matches(c)) {
            list.members.Add(c);
            list.dirty = true;
        }
    if (m_walking > 0)
        m_pendingAdds.push_back(c);
    else
        AddToPhases(c);
}

void Engine::AddToPhases(Component* c) {
    // A class that keeps the base Start has nothing to start.
    if (!(c->m_baseHooks & Component::kStartHook)) m_phases[kStartPhase].Add(c);
    const uint8_t off = c->m_baseHooks;  // skipped hooks keep their place (ComponentList::Entry::skipped)
    if (!(off & Component::kEarlyHook)) m_phases[kEarlyPhase].Add(c);
    if (!(off & Component::kUpdateHook)) m_phases[kUpdatePhase].Add(c);
    if (!(off & Component::kLateHook)) m_phases[kLatePhase].Add(c);
}

void Engine::HookSkipChanged(Component* c, uint8_t bit) {
    for (int p = kEarlyPhase; p < kPhaseCount; ++p) {
        if (kPhaseHook[p] != bit) continue;
        ComponentList& list = m_phases[p];
        const bool in = c->m_slots[p] < list.items.size() && list.items[c->m_slots[p]].c == c;
        if (in) {
            // It keeps its place while skipped: put back during the walk, it runs there if its place is ahead.
            list.items[c->m_slots[p]].skipped = (c->m_skippedHooks & bit) != 0;
            list.MarkRun(c->m_slots[p]);
        } else if (c->m_skippedHooks & bit) {
            for (auto& [pc, phase] : m_pendingReturns)
                if (pc == c && phase == p) pc = nullptr;
        } else if (!in && !(c->m_baseHooks & bit)) {
            // A component still waiting to join the walks joins with its bits as they are then.
            if (std::find(m_pendingAdds.begin(), m_pendingAdds.end(), c) != m_pendingAdds.end()) return;
            if (m_walking > 0)
                m_pendingReturns.emplace_back(c, static_cast<Phase>(p));
            else
                list.Add(c);
        }
    }
}

void Engine::FlushPendingAdds() {
    if (m_walking > 0) return;
    auto adds = std::move(m_pendingAdds);
    m_pendingAdds.clear();
    for (Component* c : adds)
        if (c) AddToPhases(c);
    auto returns = std::move(m_pendingReturns);
    m_pendingReturns.clear();
    for (auto& [c, p] : returns) {
        if (!c || (c->m_skippedHooks & kPhaseHook[p]) || (c->m_baseHooks & kPhaseHook[p])) continue;
        ComponentList& list = m_phases[p];
        if (c->m_slots[p] < list.items.size() && list.items[c->m_slots[p]].c == c) continue;
        list.Add(c);
    }
}

void Engine::UnregisterComponent(Component* c) {
    if (!c->m_registered) return;
    c->m_registered = false;
    --m_componentCount;
    for (auto& [type, list] : m_typed)
        if (list.members.Remove(c)) list.dirty = true;
    for (auto& phase : m_phases) phase.Remove(c);
    for (auto& p : m_pendingAdds)
        if (p == c) p = nullptr;
    for (auto& [pc, phase] : m_pendingReturns)
        if (pc == c) pc = nullptr;
}

namespace {
// Every component of the objects from o down, in no particular order.
void CollectComponents(const GameObject& o, std::vector<Component*>& out, bool includeInactive,
                       bool (*matches)(Component*)) {
    if (o.destroyed() || (!includeInactive && !o.activeInHierarchy())) return;
    for (auto& c : o.components())
        if (!c->destroyed() && (includeInactive || c->isActiveAndEnabled()) && matches(c.get())) out.push_back(c.get());
    for (auto& ch : o.children()) CollectComponents(*ch, out, includeInactive, matches);
}
}  // namespace

std::vector<Component*> Engine::Matching(bool includeInactive, bool (*matches)(Component*)) {
    std::vector<Component*> out;
    for (Scene* s : m_scenes.loadedScenes())
        for (auto& r : s->roots()) CollectComponents(*r, out, includeInactive, matches);
    // Only registered ones (a component is registered as it is added, so this drops none in practice).
    std::erase_if(out, [](const Component* c) { return !c->m_registered; });
    std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) {
        return EntryLess(a->m_order, a->m_serial, b->m_order, b->m_serial);
    });
    return out;
}

const std::vector<Component*>& Engine::OfType(std::type_index type, bool (*matches)(Component*)) {
    return Typed(type, matches).flat;
}

Engine::TypedList& Engine::Typed(std::type_index type, bool (*matches)(Component*)) {
    auto [it, made] = m_typed.try_emplace(type);
    TypedList& list = it->second;
    if (made) {
        list.matches = matches;
        for (Component* c : Matching(true, matches))
            list.members.items.push_back(ComponentList::Entry{c, c->m_serial, c->m_order, 0, 0});
    }
    if (list.dirty && list.walking == 0) {
        list.members.Compact();
        list.flat.clear();
        list.flat.reserve(list.members.items.size());
        for (auto& e : list.members.items) list.flat.push_back(e.c);
        list.dirty = false;
    }
    return list;
}

void Engine::ScheduleDestroy(GameObject* obj) { m_pendingObjects.emplace_back(obj); }
void Engine::ScheduleDestroy(Component* c) { m_pendingComponents.emplace_back(c); }

void Engine::AddRoutine(std::shared_ptr<RoutineState> s) { m_routines.push_back(std::move(s)); }

void Engine::StopRoutinesOf(Component* owner) {
    if (!owner->m_startedRoutines) return;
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

namespace {
// The passes over an engine's routines under way (a routine may run a frame of its own): while one is, the
// routines that finished stay listed, and the outermost pass lets them go when it ends.
int g_routineWalks = 0;
struct RoutineWalk {
    RoutineWalk() { ++g_routineWalks; }
    ~RoutineWalk() { --g_routineWalks; }
    RoutineWalk(const RoutineWalk&) = delete;
    RoutineWalk& operator=(const RoutineWalk&) = delete;
};
}  // namespace

void Engine::ResumeRoutines(bool endOfFrame) {
    // Routines started meanwhile wait for the next pass: the walk takes those listed now, by place (a routine
    // resumed may add to the list, which nothing thins while a pass is under way, and its state stays where
    // it is).
    {
        const RoutineWalk walk;
        const size_t n = m_routines.size();
        const int64_t frame = m_time.frameCount();
        for (size_t i = 0; i < n; ++i) {
            RoutineState* r = m_routines[i].get();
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
    }
    ForgetFinishedRoutines();
}

void Engine::ForgetFinishedRoutines() {
    if (g_routineWalks > 0) return;  // the pass under way lets them go when it ends
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const std::shared_ptr<RoutineState>& r) { return !r->running() && !r->executing; }),
                     m_routines.end());
}

namespace {
constexpr size_t kAhead = kPrefetchAhead;
}  // namespace

void Engine::RunStarts() {
    ComponentList& list = m_phases[kStartPhase];
    ++m_walking;
    // Only the live entries: the components of inactive objects (parts hidden for good, parked instances)
    // wait in the list without being read.
    const size_t n = list.items.size();
    for (size_t i = list.NextRun(0); i < n; i = list.NextRun(i + 1)) {
        Component* c = list.items[i].c;
        if (!c) continue;
        if (c->m_destroyed || c->m_started) {
            list.Remove(c);
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;
        c->m_started = true;
        list.Remove(c);
        try {
            c->Start();
        } catch (const std::exception& e) {
            LogError(std::string("Start failed on '") + c->name() + "': " + e.what());
        }
    }
    --m_walking;
    list.CompactIfSparse();
    FlushPendingAdds();
}

void Engine::RunPhase(Phase phase, const char* name, void (Component::*hook)()) {
    const uint8_t bit = kPhaseHook[phase];
    ComponentList& list = m_phases[phase];
    ++m_walking;
    // The list keeps its size during the walk (components added meanwhile wait); the run bits are read as
    // the walk goes, so that one put back ahead of it runs in it.
    const size_t n = list.items.size();
    // The components lie all over memory: ask for the next ones ahead of their turn (the objects of those
    // half as far ahead, whose components came in by then). The cursor ahead keeps the places it finds in a
    // ring, which the walk takes its next place from while no run bit was written since the walk began (once
    // one was, the walk reads the bits as it goes).
    constexpr size_t kRing = std::bit_ceil(kAhead + 1);
    size_t ring[kRing];
    size_t found = 0, taken = 0;  // places found ahead, and taken by the walk (both counted from the first)
    const uint64_t changesBefore = list.runChanges;
    size_t far = list.NextRun(0);
    auto findAhead = [&] {
        Prefetch(list.items[far].c);
        ring[found++ % kRing] = far;
        far = list.NextRun(far + 1);
    };
    for (size_t k = 0; k < kAhead && far < n; ++k) findAhead();
    for (size_t i = found ? ring[0] : n; i < n;
         i = list.runChanges == changesBefore && ++taken < found ? ring[taken % kRing] : list.NextRun(i + 1)) {
        if (far < n) findAhead();
        if (const size_t near = taken + kAhead / 2; near < found)
            if (Component* next = list.items[ring[near % kRing]].c) Prefetch(next->m_gameObject);
        Component* c = list.items[i].c;
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            LogError(std::string(name) + " failed on '" + c->name() + "': " + e.what());
        }
        // A class without this hook leaves the walk for good.
        if ((c->m_baseHooks & bit) && list.items[i].c == c) {
            list.Remove(c);
            m_classHooks[std::type_index(typeid(*c))] |= bit;
        }
    }
    --m_walking;
    list.CompactIfSparse();
    FlushPendingAdds();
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
            auto keep = c->SharedSelf();
            StopRoutinesOf(c);
            if (c->m_enabledCalled) {
                c->MarkEnabled(false);
                c->OnDisable();
            }
            c->m_destroyed = true;
            if (c->m_awoken) c->OnDestroy();
            c->WatchPose(false);
            UnregisterComponent(c);
            auto& list = c->m_gameObject->m_components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
            c->m_gameObject->m_memo.type = nullptr;
        }
    }
}

double FrameTimes::Now() {
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Engine::Frame(float delta) {
    const double frameStart = FrameTimes::Now();
    double lap = frameStart;
    // The seconds since the last lap, added to the given part of the split.
    auto split = [&lap](double& into) {
        const double now = FrameTimes::Now();
        into += now - lap;
        lap = now;
    };
    m_times = FrameTimes{};
    if (auto* mc = manualClock()) mc->Advance(delta);
    m_time.BeginFrame(delta);
    m_inFrame = true;
    try {
        m_beforeFrame.Raise();
    } catch (const std::exception& e) {
        LogError(std::string("before-frame hook failed: ") + e.what());
    }
    lap = FrameTimes::Now();
    RunStarts();
    split(m_times.starts);
    RunPhase(kEarlyPhase, "EarlyUpdate", &Component::EarlyUpdate);
    split(m_times.earlyUpdate);
    RunStarts();
    split(m_times.starts);
    RunPhase(kUpdatePhase, "Update", &Component::Update);
    split(m_times.update);
    ResumeRoutines(false);
    split(m_times.routines);
    RunPhase(kLatePhase, "LateUpdate", &Component::LateUpdate);
    split(m_times.lateUpdate);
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
    {
        // The drawing is what the cameras' culling, sorting and the visibility test (timed where they run)
        // leave of this stretch.
        double stretch = 0;
        split(stretch);
        m_times.draw = std::max(0.0, stretch - m_times.sort - m_times.visibility);
    }
    ResumeRoutines(true);
    ProcessDestroys();
    m_scenes.ProcessPendingLoad();
    ProcessDestroys();
    m_graveyard.clear();
    m_inFrame = false;
    split(m_times.endOfFrame);
    m_times.total = lap - frameStart;
    m_lastTimes = m_times;
}

void Engine::RunDeferredDestroys() {
    if (m_inFrame) {
        LogError("RunDeferredDestroys called within a frame: the frame's end runs them");
        return;
    }
    ProcessDestroys();
    m_graveyard.clear();
    // The routines of what went (stopped with it) are let go too, as the next frame's routine pass would.
    ForgetFinishedRoutines();
}

void Engine::RunPendingStarts() {
    if (m_inFrame) {
        LogError("RunPendingStarts called within a frame: the frame runs them");
        return;
    }
    RunStarts();
    RunStarts();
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
