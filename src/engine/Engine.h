#pragma once
// The engine: one per process (tests make one per test). It owns the frame clock, the scenes, the
// preference store, the data folder, the resources, the renderer and any further services, and runs the
// frame loop:
//
//   1. the frame clock advances; the before-frame hook runs (platform events, input)
//   2. Start of every component that has not started yet
//   3. EarlyUpdate, then Update of every active component (by execution order, then order of adding)
//   4. routines waiting for the next frame, a time or a condition resume
//   5. LateUpdate
//   6. cameras draw (then the outline passes and the visibility test); the after-frame hook runs (the UI
//      lays out and draws its canvases there, see ui/EventSystem.h); routines waiting for the end of the
//      frame resume
//   7. objects destroyed during the frame go; a requested scene load takes effect
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

struct EngineConfig {
    bool headless = true;
    bool withRenderer = false;  // make the SDL renderer (a window unless headless)
    int width = 1280, height = 720;
    std::string title = "Game";
    std::string dataDir;        // the per-user data folder; empty: in memory preferences, no folder
    std::string resourcesDir;   // built-in resources; empty: the build's data folder
    bool manualClock = true;    // a stepped clock (tests, headless runs)
    float fixedDelta = 1.f / 60.f;

    static EngineConfig Test() { return {}; }
};

// Where the time of one frame went (seconds of the monotonic clock), for benchmarks and tools.
struct FrameTimes {
    double starts = 0;       // Start hooks
    double earlyUpdate = 0, update = 0, routines = 0, lateUpdate = 0;
    double sort = 0;         // the cameras' culling and draw order
    double draw = 0;         // the cameras' drawing, the after-frame hook and presenting
    double visibility = 0;   // the visibility test
    double endOfFrame = 0;   // end-of-frame routines, destroys and a scene load
    double total = 0;

    // The clock of the split, in seconds: the monotonic clock unless a tool sets another (a benchmark on a
    // busy machine takes the thread's processor time).
    static inline double (*clock)() = nullptr;
    static double Now();
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const EngineConfig& config() const { return m_config; }
    Time& time() { return m_time; }
    IClock& clock() { return *m_clock; }
    ManualClock* manualClock() { return dynamic_cast<ManualClock*>(m_clock.get()); }
    SceneManager& scenes() { return m_scenes; }
    Preferences& prefs() { return *m_prefs; }
    DataFolder& dataFolder() { return m_dataFolder; }
    Resources& resources() { return m_resources; }
    IRenderer* renderer() { return m_renderer.get(); }
    void SetRenderer(std::unique_ptr<IRenderer> r);

    // Services: one object of each type (input, audio, network, ...).
    template <typename T>
    void SetService(std::shared_ptr<T> s) {
        m_services[std::type_index(typeid(T))] = std::move(s);
    }
    template <typename T>
    T* GetService() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // One frame of the given length (seconds). With a manual clock the clock advances by it.
    void Frame(float delta);
    // n frames of the fixed length (tests and headless runs).
    void Step(int n = 1);
    // Frames until pred holds, at most maxFrames; true when it held.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 600);
    // What the end of a frame does with what was marked for destruction, without a frame: the objects and
    // components given to Destroy go (their OnDisable and OnDestroy as at a frame's end, and whatever those
    // mark goes too), and the destroyed objects held till the frame's end and the routines stopped with what
    // went are let go. No phase runs, the clock stays and no routine resumes. Outside a frame only: within one
    // it logs an error and does nothing.
    void RunDeferredDestroys();
    // The starts a frame would run first, without a frame: every component waiting for its Start gets it, and
    // so do those that these starts add (as the frame's second start pass does). No phase runs, the clock stays
    // and no routine resumes. Outside a frame only: within one it logs an error and does nothing.
    void RunPendingStarts();

    void Quit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    // The split of the last complete frame; the frame being run adds into frameTimes().
    const FrameTimes& lastFrameTimes() const { return m_lastTimes; }
    FrameTimes& frameTimes() { return m_times; }

    Event<>& beforeFrameEvent() { return m_beforeFrame; }
    Event<>& afterFrameEvent() { return m_afterFrame; }
    Event<>& quitEvent() { return m_quitEvent; }

    // Every active and enabled component of type T in the loaded scenes, in update order. The components of
    // each type asked for are kept in a list of their own from then on, so that a per-frame walk over one
    // kind (renderers, cameras) does not test every component.
    template <typename T>
    void ForEachActive(const std::function<void(T*)>& fn) {
        // The list is walked in place: while a walk of it is under way, components added meanwhile wait for
        // the next walk.
        TypedList& typed = Typed(std::type_index(typeid(T)), [](Component* c) { return ComponentCast::To<T>(c) != nullptr; });
        ++typed.walking;
        struct Done {
            TypedList& t;
            ~Done() { --t.walking; }
        } done{typed};
        const std::vector<Component*>& list = typed.flat;
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]; c && !c->m_destroyed && c->isActiveAndEnabled()) {
                if constexpr (std::is_base_of_v<Component, T>)
                    fn(static_cast<T*>(c));
                else
                    fn(ComponentCast::To<T>(c));
            }
    }
    // The first active and enabled component of type T in update order, from the kind's own list as
    // ForEachActive keeps it: for a look-up made every frame (the camera an overlay follows).
    template <typename T>
    T* FirstActive() {
        TypedList& typed = Typed(std::type_index(typeid(T)), [](Component* c) { return ComponentCast::To<T>(c) != nullptr; });
        for (Component* c : typed.flat)
            if (c && !c->m_destroyed && c->isActiveAndEnabled()) return ComponentCast::To<T>(c);
        return nullptr;
    }
    // The first (in update order) / every component of type T in the loaded scenes. Found by a walk of the
    // scenes (the engine keeps no list of all components): for look-ups made when things are set up.
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) {
        const auto found = Matching(includeInactive, [](Component* c) { return ComponentCast::To<T>(c) != nullptr; });
        return found.empty() ? nullptr : ComponentCast::To<T>(found.front());
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Component* c : Matching(includeInactive, [](Component* c) { return ComponentCast::To<T>(c) != nullptr; }))
            out.push_back(ComponentCast::To<T>(c));
        return out;
    }
    // The components registered and not destroyed.
    size_t componentCount() const;
    // The entries of the per-frame update walks (EarlyUpdate, Update, LateUpdate): a component is in the walk
    // of a hook its class has (a skipped hook keeps its entry, so that putting it back costs nothing).
    size_t frameWalkEntries() const;

    // ---- used by the scene model
    void RegisterComponent(Component* c);
    // Takes the next serial for a component made later in that place (GameObject::AddComponentBefore).
    uint64_t ReserveSerial() { return ++m_nextSerial; }
    // The component's OnEnable ran (on) or its OnDisable (off).
    void SetLive(Component* c, bool on);
    // The component's skipped per-frame hooks changed (Component::SkipFrameHook): bit is the hook.
    void HookSkipChanged(Component* c, uint8_t bit);
    void UnregisterComponent(Component* c);
    void ScheduleDestroy(GameObject* obj);
    void ScheduleDestroy(Component* c);
    void AddRoutine(std::shared_ptr<RoutineState> s);
    void StopRoutinesOf(Component* owner);
    void ResumeRoutine(RoutineState& s);
    int64_t routineFrame() const { return m_time.frameCount(); }
    bool InFrame() const { return m_inFrame; }
    // Holds a destroyed object until the frame phase that destroyed it is over.
    void KeepAlive(std::shared_ptr<GameObject> obj) { m_graveyard.push_back(std::move(obj)); }

private:
    // Execution orders are kept within +-kOrderLimit (a larger one counts as the limit).
    static constexpr int kOrderLimit = 32767;
    // Components by execution order, then registration (ascending serials). A removed one leaves a hole
    // until the next compaction, so that removal is a binary search; a new one mostly goes at the end.
    struct ComponentList {
        // 16 bytes: every component has one in the list of all and one in each walk it takes part in.
        struct Entry {
            Component* c;
            uint64_t serial : 46;  // a component's serial (ascending; 46 bits outlast any session)
            int64_t order : 16;    // its execution order (kept within kOrderLimit)
            uint64_t live : 1;     // the component's OnEnable ran and its OnDisable not yet (walks skip the rest)
            uint64_t skipped : 1;  // the hook of this walk skipped for now (Component::SkipFrameHook)
        };
        static_assert(sizeof(Entry) == 16);
        std::vector<Entry> items;
        size_t holes = 0;
        int phase = -1;  // a per-frame walk: the components know their places in it
        // Per-frame walks: a bit per entry that runs (live and not skipped), so that the walk passes over
        // components at rest without reading their entries.
        std::vector<uint64_t> runs;
        uint64_t runChanges = 0;  // counts the writes of run bits (a walk that saw none may trust what it found)
        void MarkRun(size_t i);
        size_t NextRun(size_t from) const;  // items.size() when none
        void Add(Component* c);
        bool Remove(const Component* c);
        void Compact();
        // Compacts a walk's list once a quarter of it is holes; one left all but empty (after a burst of new
        // components, a map chunk's objects) gives its room back.
        void CompactIfSparse();
        size_t size() const { return items.size() - holes; }
        void Place(size_t from);  // tells the components from `from` on where they are
    };
    struct TypedList {
        bool (*matches)(Component*) = nullptr;
        ComponentList members;
        std::vector<Component*> flat;  // members without holes
        bool dirty = true;
        int walking = 0;  // ForEachActive walks of flat under way: it is not rebuilt meanwhile
    };
    TypedList& Typed(std::type_index type, bool (*matches)(Component*));
    // The per-frame walks: the components still to start, and those whose class has the update hook.
    enum Phase { kStartPhase, kEarlyPhase, kUpdatePhase, kLatePhase, kPhaseCount };
    // The hook bit of each per-frame walk (none for the starts).
    static constexpr uint8_t kPhaseHook[kPhaseCount] = {0, Component::kEarlyHook, Component::kUpdateHook,
                                                        Component::kLateHook};
    const std::vector<Component*>& OfType(std::type_index type, bool (*matches)(Component*));
    // The registered components that match (active and enabled ones only unless includeInactive) in the
    // loaded scenes, by execution order and then serial, as the engine's walks order them.
    std::vector<Component*> Matching(bool includeInactive, bool (*matches)(Component*));
    void AddToPhases(Component* c);
    void FlushPendingAdds();
    void RunPhase(Phase phase, const char* name, void (Component::*hook)());
    void RunStarts();
    void ResumeRoutines(bool endOfFrame);
    // The routines that finished or were stopped, and are not executing, leave the list.
    void ForgetFinishedRoutines();
    void ProcessDestroys();

    EngineConfig m_config;
    std::unique_ptr<IClock> m_clock;
    Time m_time;
    SceneManager m_scenes;
    std::unique_ptr<Preferences> m_prefs;
    DataFolder m_dataFolder;
    Resources m_resources;
    std::unique_ptr<IRenderer> m_renderer;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;

    size_t m_componentCount = 0;  // registered and not yet unregistered
    std::unordered_map<std::type_index, TypedList> m_typed;
    ComponentList m_phases[kPhaseCount];
    // Per class: the per-frame hooks it was found not to have, so that its new components skip those walks.
    std::unordered_map<std::type_index, uint8_t> m_classHooks;
    int m_walking = 0;                        // phase walks under way: new components wait in m_pendingAdds
    std::vector<Component*> m_pendingAdds;
    std::vector<std::pair<Component*, Phase>> m_pendingReturns;  // hooks put back during a walk
    uint64_t m_nextSerial = 0;
    std::vector<Ref<GameObject>> m_pendingObjects;
    std::vector<Ref<Component>> m_pendingComponents;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    std::vector<std::shared_ptr<GameObject>> m_graveyard;
    bool m_quit = false;
    bool m_inFrame = false;
    double m_lastMonotonic = 0;
    FrameTimes m_times, m_lastTimes;
    Event<> m_beforeFrame, m_afterFrame, m_quitEvent;
};

// The current engine's frame clock.
inline Time& GetTime() { return Engine::Current().time(); }

// The folder where the build put the authored data (set at compile time).
std::string BuildDataDir();

}  // namespace engine
