#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* g_trace = nullptr;

class Probe : public Component {
public:
    explicit Probe(std::string id, int order = 0) : m_id(std::move(id)), m_order(order) {}
    int executionOrder() const override { return m_order; }
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void EarlyUpdate() override { Log("early"); }
    void Update() override { Log("update"); }
    void LateUpdate() override { Log("late"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }

private:
    void Log(const char* what) {
        if (g_trace) g_trace->push_back(m_id + ":" + what);
    }
    std::string m_id;
    int m_order;
};

class SceneModelTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace = &trace;
        NewScene();
    }
    void TearDown() override {
        EngineTest::TearDown();
        g_trace = nullptr;
    }
    std::vector<std::string> trace;
};

TEST_F(SceneModelTest, LifetimeCallbacksRunInOrder) {
    auto* o = GameObject::Create("a");
    o->AddComponent<Probe>("p");
    EXPECT_EQ(trace, (std::vector<std::string>{"p:awake", "p:enable"}));
    trace.clear();
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"p:start", "p:early", "p:update", "p:late"}));
    trace.clear();
    GameObject::Destroy(o);
    EXPECT_TRUE(trace.empty()) << "destruction waits for the end of the frame";
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"p:early", "p:update", "p:late", "p:disable", "p:destroy"}));
}

TEST_F(SceneModelTest, ExecutionOrderThenOrderOfAdding) {
    GameObject::Create("x")->AddComponent<Probe>("late", 10);
    GameObject::Create("y")->AddComponent<Probe>("first", -5);
    GameObject::Create("z")->AddComponent<Probe>("mid", 0);
    Step();
    trace.clear();
    Step();
    std::vector<std::string> updates;
    for (auto& t : trace)
        if (t.find(":update") != std::string::npos) updates.push_back(t);
    EXPECT_EQ(updates, (std::vector<std::string>{"first:update", "mid:update", "late:update"}));
}

TEST_F(SceneModelTest, ActivationPropagatesThroughHierarchy) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent);
    auto* hidden = GameObject::Create("hidden", parent);
    hidden->SetActive(false);
    child->AddComponent<Probe>("c");
    hidden->AddComponent<Probe>("h");
    EXPECT_EQ(trace, (std::vector<std::string>{"c:awake", "c:enable"})) << "an inactive object's component sleeps";
    trace.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"c:disable"}));
    trace.clear();
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c:enable"})) << "a child inactive by itself stays asleep";
    trace.clear();
    hidden->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"h:awake", "h:enable"}));
    trace.clear();
    parent->SetActive(false);
    child->AddComponent<Probe>("c2");
    EXPECT_EQ(trace, (std::vector<std::string>{"c:disable", "h:disable"}));
    trace.clear();
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c2:awake", "c:enable", "c2:enable", "h:enable"}))
        << "a component added to an object that woke before wakes when it is active again";
}

TEST_F(SceneModelTest, TransformsAndReparenting) {
    auto* parent = GameObject::Create("parent");
    parent->SetPosition({10, 0, 0});
    parent->SetLocalRotation(90);
    parent->SetLocalScale({2, 2, 1});
    auto* child = GameObject::Create("child", parent);
    child->SetLocalPosition({1, 0, 0});
    Vec3 w = child->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(child->rotation(), 90, 1e-4);

    auto* other = GameObject::Create("other");
    other->SetPosition({-5, -5, 0});
    child->SetParent(other, true);
    EXPECT_NEAR(child->position().x, 10, 1e-4) << "world position kept";
    EXPECT_NEAR(child->position().y, 2, 1e-4);
    EXPECT_NEAR(child->lossyScale().x, 2, 1e-4);
    child->SetParent(parent, false);
    EXPECT_NEAR(child->localPosition().x, 15, 1e-4) << "local position kept, world moves";
    child->SetPosition({3, 4, 0});
    EXPECT_NEAR(child->position().x, 3, 1e-4);
    EXPECT_NEAR(child->position().y, 4, 1e-4);
}

TEST_F(SceneModelTest, WeakHandlesReadNoneOnceDestroyed) {
    auto* o = GameObject::Create("a");
    auto* p = o->AddComponent<Probe>("p");
    Ref<GameObject> ro(o);
    Ref<Probe> rp(p);
    GameObject::Destroy(o);
    EXPECT_TRUE(ro) << "still there until the frame ends";
    Step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_EQ(ro.get(), nullptr);
}

// What a frame's end does with what was marked for destruction, run alone: the marked objects and components go
// with their OnDisable and OnDestroy (and what those mark goes too), the objects destroyed at once are let go,
// no phase runs and the clock stays. Within a frame it does nothing, and the frame's end destroys as ever.
class DestroyerOnDestroy : public Probe {
public:
    using Probe::Probe;
    GameObject* next = nullptr;
    void OnDestroy() override {
        Probe::OnDestroy();
        GameObject::Destroy(next);
    }
};
class DestroysWithinItsUpdate : public Component {
public:
    GameObject* target = nullptr;
    bool stillThere = false;
    void Update() override {
        if (!target) return;
        GameObject::Destroy(target);
        Engine::Current().RunDeferredDestroys();
        stillThere = static_cast<bool>(Ref<GameObject>(target));
        target = nullptr;
    }
};

// Sets its flag when the routine's frame goes (the routine's state let go).
struct FrameGone {
    bool* gone;
    ~FrameGone() { *gone = true; }
};
Routine WaitsLong(bool& gone) {
    FrameGone guard{&gone};
    co_await Seconds(1000);
}

TEST_F(SceneModelTest, DeferredDestroysRunWithoutAFrame) {
    auto* a = GameObject::Create("a");
    a->AddComponent<DestroyerOnDestroy>("a");
    auto* b = GameObject::Create("b");
    b->AddComponent<Probe>("b");
    static_cast<DestroyerOnDestroy*>(a->GetComponent<Probe>())->next = b;
    auto* c = GameObject::Create("c");
    auto* cp = c->AddComponent<Probe>("c");
    auto* kept = GameObject::Create("kept");
    kept->AddComponent<Probe>("kept");
    bool routineGone = false;
    struct Host : Component {};
    auto* host = c->AddComponent<Host>();
    host->StartRoutine(WaitsLong(routineGone));
    auto* gone = GameObject::Create("gone");
    std::weak_ptr<GameObject> goneMemory = gone->shared_from_this();
    Step();
    trace.clear();
    const int64_t frames = eng().time().frameCount();
    Ref<GameObject> ra(a), rb(b), rc(c);
    Ref<Probe> rcp(cp);
    GameObject::Destroy(a);
    GameObject::DestroyComponent(cp);
    GameObject::DestroyImmediate(gone);
    EXPECT_FALSE(goneMemory.expired()) << "held till the frame's end";
    GameObject::DestroyComponent(host);
    EXPECT_FALSE(routineGone);
    eng().RunDeferredDestroys();
    EXPECT_TRUE(routineGone) << "a routine of a destroyed component goes with it";
    EXPECT_EQ(trace, (std::vector<std::string>{"a:disable", "a:destroy", "c:disable", "c:destroy", "b:disable",
                                               "b:destroy"}));
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(rc);
    EXPECT_FALSE(rcp);
    EXPECT_EQ(c->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(goneMemory.expired());
    EXPECT_EQ(eng().time().frameCount(), frames);
    trace.clear();
    eng().RunDeferredDestroys();  // nothing left: nothing runs
    EXPECT_TRUE(trace.empty());
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"kept:early", "kept:update", "kept:late"}));

    // Within a frame: an error, and the frame's own end destroys.
    auto* target = GameObject::Create("target");
    target->AddComponent<Probe>("target");
    auto* d = GameObject::Create("d")->AddComponent<DestroysWithinItsUpdate>();
    Ref<GameObject> rt(target);
    Step();
    trace.clear();
    d->target = target;
    LogCapture cap;
    Step();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "RunDeferredDestroys called within a frame"));
    EXPECT_FALSE(rt);
    const std::vector<std::string> endOfFrame = {"target:disable", "target:destroy"};
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(trace.end() - 2, trace.end()), endOfFrame);
    EXPECT_TRUE(d->stillThere);
}

// An object destroyed at once destroys each of its components once, in their order, whatever their hooks do to
// the list meanwhile: a hook that has a later component destroyed through the deferred destroys (which takes it
// out of the list under the walk), one that adds a component to the dying object (not destroyed with it: it
// came after), one that does both.
class HookOnDestroy : public Probe {
public:
    using Probe::Probe;
    std::function<void()> hook;
    void OnDestroy() override {
        Probe::OnDestroy();
        if (hook) hook();
    }
};

TEST_F(SceneModelTest, ADestroyedObjectsComponentsEachGoOnceWhateverTheirHooksDo) {
    struct Row {
        const char* name;
        bool destroyLater;  // the first one's hook has the third destroyed by the deferred destroys
        bool add;           // the first one's hook adds a component to the dying object
        std::vector<std::string> destroyed;
    };
    const Row rows[] = {
        {"hooks that do nothing", false, false, {"p1:destroy", "p2:destroy", "p3:destroy", "p4:destroy"}},
        {"a later one destroyed under the walk", true, false, {"p1:destroy", "p3:destroy", "p2:destroy", "p4:destroy"}},
        {"one added", false, true, {"p1:destroy", "p2:destroy", "p3:destroy", "p4:destroy"}},
        {"a later one destroyed and one added", true, true, {"p1:destroy", "p3:destroy", "p2:destroy", "p4:destroy"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* o = GameObject::Create("dying");
        auto* first = o->AddComponent<HookOnDestroy>("p1");
        o->AddComponent<Probe>("p2");
        auto* third = o->AddComponent<Probe>("p3");
        o->AddComponent<Probe>("p4");
        first->hook = [&, o, third] {
            if (row.destroyLater) {
                GameObject::DestroyComponent(third);
                Engine::Current().RunDeferredDestroys();
            }
            if (row.add) o->AddComponent<Probe>("added");
        };
        trace.clear();
        GameObject::DestroyImmediate(o);
        std::vector<std::string> destroyed;
        for (const auto& t : trace)
            if (t.size() > 8 && t.compare(t.size() - 8, 8, ":destroy") == 0) destroyed.push_back(t);
        EXPECT_EQ(destroyed, row.destroyed);
        eng().RunDeferredDestroys();
    }
}

// Adds a component of its own at its start.
class AddsAtStart : public Probe {
public:
    using Probe::Probe;
    void Start() override {
        Probe::Start();
        gameObject().AddComponent<Probe>("added");
    }
};
class StartsWithinItsUpdate : public Component {
public:
    void Update() override { Engine::Current().RunPendingStarts(); }
};

TEST_F(SceneModelTest, PendingStartsRunWithoutAFrame) {
    auto* a = GameObject::Create("a");
    a->AddComponent<AddsAtStart>("a");
    auto* hidden = GameObject::Create("hidden");
    hidden->AddComponent<Probe>("hidden");
    hidden->SetActive(false);
    trace.clear();
    const int64_t frames = eng().time().frameCount();
    const double time = eng().time().time();
    eng().RunPendingStarts();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:start", "added:awake", "added:enable", "added:start"}))
        << "what a start adds starts too; an inactive object's components wait";
    EXPECT_EQ(eng().time().frameCount(), frames);
    EXPECT_EQ(eng().time().time(), time);
    trace.clear();
    eng().RunPendingStarts();  // nothing left: nothing runs
    EXPECT_TRUE(trace.empty());
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:early", "added:early", "a:update", "added:update", "a:late",
                                               "added:late"}))
        << "the next frame starts nothing again";

    // Within a frame: an error, and the frame's own start passes run what waits.
    GameObject::Create("s")->AddComponent<StartsWithinItsUpdate>();
    Step();
    trace.clear();
    GameObject::Create("late")->AddComponent<Probe>("late");
    LogCapture cap;
    Step();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "RunPendingStarts called within a frame"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "late:start"), 1);
}

struct IMarked {
    virtual ~IMarked() = default;
    virtual int mark() const = 0;
};
// The interface is its second base: a handle to it points past the component's start.
class Marked : public Component, public IMarked {
public:
    int mark() const override { return 7; }
};
class DestroyerInUpdate : public Component {
public:
    GameObject* target = nullptr;
    std::function<void()> after;
    void Update() override {
        if (!target) return;
        GameObject::DestroyImmediate(target);
        target = nullptr;
        after();
    }
};

// A destroyed object stays in memory until the frame phase ends: its handles read none meanwhile, whatever
// type they were made or converted to.
TEST_F(SceneModelTest, HandlesOfEveryKindReadNoneOnceDestroyedWhileTheTargetIsStillThere) {
    auto* o = GameObject::Create("a");
    auto* m = o->AddComponent<Marked>();
    IMarked* asInterface = m;
    ASSERT_NE(static_cast<void*>(asInterface), static_cast<void*>(m));
    Ref<GameObject> object(o);
    Ref<IMarked> byInterface(asInterface);
    Ref<IMarked> converted = Ref<Marked>(m);
    Ref<Component> asBase = Ref<Marked>(m);
    EXPECT_EQ(byInterface.get(), asInterface);
    EXPECT_EQ(converted.get(), asInterface);
    EXPECT_EQ(converted->mark(), 7);
    EXPECT_EQ(asBase.get(), static_cast<Component*>(m));
    EXPECT_TRUE(byInterface == converted);

    auto* d = GameObject::Create("d")->AddComponent<DestroyerInUpdate>();
    d->target = o;
    bool checked = false;
    d->after = [&] {
        checked = true;
        EXPECT_FALSE(object.weak().expired()) << "kept until the phase ends";
        EXPECT_EQ(object.get(), nullptr);
        EXPECT_EQ(byInterface.get(), nullptr);
        EXPECT_EQ(converted.get(), nullptr);
        EXPECT_EQ(asBase.get(), nullptr);
    };
    Step();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(byInterface);
    EXPECT_FALSE(Ref<IMarked>(nullptr));
}

TEST_F(SceneModelTest, ComponentsFoundByTypeUpAndDown) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root);
    auto* leaf = GameObject::Create("leaf", mid);
    auto* pr = root->AddComponent<Probe>("r");
    auto* pl = leaf->AddComponent<Probe>("l");
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), pl);
    EXPECT_EQ(mid->GetComponentInParent<Probe>(), pr);
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(), pl);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    leaf->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(true), pl);
    EXPECT_EQ(root->FindChild("mid/leaf"), leaf);
    EXPECT_EQ(eng().FindObjectOfType<Probe>(), pr);
}

TEST_F(SceneModelTest, SceneLoadKeepsOnlyPersistentObjects) {
    int built = 0;
    eng().scenes().Register("next", [&](Scene&) {
        ++built;
        GameObject::Create("fresh");
    });
    auto* keep = GameObject::Create("keep");
    keep->AddComponent<Probe>("k");
    GameObject::DontDestroyOnLoad(keep);
    auto* gone = GameObject::Create("gone");
    Ref<GameObject> rg(gone), rk(keep);
    EXPECT_TRUE(eng().scenes().LoadScene("next"));
    EXPECT_TRUE(rg) << "the load takes effect at the end of the frame";
    Step();
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(rg);
    EXPECT_TRUE(rk);
    EXPECT_NE(eng().scenes().activeScene()->Find("fresh"), nullptr);
    EXPECT_FALSE(eng().scenes().LoadScene("missing"));
}

TEST_F(SceneModelTest, TemplatesInstantiateUnderParent) {
    eng().scenes().RegisterTemplate("Panel", [](GameObject* parent) {
        auto* o = GameObject::Create("Panel", parent);
        GameObject::Create("Title", o);
        return o;
    });
    auto* root = GameObject::Create("root");
    auto* a = eng().scenes().Instantiate("Panel", root);
    auto* b = eng().scenes().Instantiate("Panel", root);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_EQ(a->siblingIndex(), 0);
    EXPECT_EQ(b->siblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    LogCapture cap;
    EXPECT_EQ(eng().scenes().Instantiate("Nope", root), nullptr);
    EXPECT_TRUE(cap.Contains("template not found: Nope"));
}

TEST_F(SceneModelTest, ThrowingComponentDoesNotStopTheFrame) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("p")->AddComponent<Probe>("p");
    LogCapture cap;
    Step();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "boom"));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "p:update"), trace.end());
}

}  // namespace

namespace {

// Active in the hierarchy, by walking up the parents: what the kept flag must always equal.
bool WalkedActive(const GameObject* o) {
    for (; o; o = o->parent())
        if (!o->activeSelf() || o->destroyed()) return false;
    return true;
}

class Marker : public Component {};
class OtherMarker : public Marker {
public:
    explicit OtherMarker(int order) : m_order(order) {}
    int executionOrder() const override { return m_order; }

private:
    int m_order;
};

}  // namespace

TEST_F(SceneModelTest, ActiveInHierarchyFollowsEveryChange) {
    // a - b - c, and d beside them; every step changes flags or parents, then every object is compared with
    // the walk up its parents.
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a);
    auto* c = GameObject::Create("c", b);
    auto* d = GameObject::Create("d");
    auto* e = GameObject::Create("e", d);
    GameObject* all[] = {a, b, c, d, e};
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a off", [&] { a->SetActive(false); }},
        {"child made under an inactive parent", [&] { GameObject::Create("f", c); }},
        {"c moves under active d", [&] { c->SetParent(d); }},
        {"d off", [&] { d->SetActive(false); }},
        {"b off while its parent is off", [&] { b->SetActive(false); }},
        {"a on, b stays off", [&] { a->SetActive(true); }},
        {"c back under off b", [&] { c->SetParent(b, false); }},
        {"b on", [&] { b->SetActive(true); }},
        {"e to the root", [&] { e->SetParent(nullptr); }},
        {"d on", [&] { d->SetActive(true); }},
        {"e under c", [&] { e->SetParent(c); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        for (GameObject* o : all) EXPECT_EQ(o->activeInHierarchy(), WalkedActive(o)) << name << ": " << o->name();
        for (auto& ch : c->children()) EXPECT_EQ(ch->activeInHierarchy(), WalkedActive(ch.get())) << name;
    }
    auto* m = e->AddComponent<Marker>();
    GameObject::DestroyImmediate(b);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_FALSE(e->activeInHierarchy()) << "destroyed with its parents";
    EXPECT_FALSE(m->isActiveAndEnabled());
}

TEST_F(SceneModelTest, ComponentsOfOneTypeAreWalkedInUpdateOrder) {
    auto names = [&] {
        std::vector<std::string> out;
        eng().ForEachActive<Marker>([&](Marker* m) { out.push_back(m->name()); });
        return out;
    };
    GameObject::Create("one")->AddComponent<Marker>();
    auto* two = GameObject::Create("two");
    two->AddComponent<OtherMarker>(5);
    GameObject::Create("three")->AddComponent<OtherMarker>(-1);
    EXPECT_EQ(names(), (std::vector<std::string>{"three", "one", "two"}));
    // Added after the first walk, removed, switched off: the list keeps up.
    auto* four = GameObject::Create("four");
    four->AddComponent<Marker>();
    GameObject::Create("plain")->AddComponent<Probe>("p");
    EXPECT_EQ(names(), (std::vector<std::string>{"three", "one", "four", "two"}));
    GameObject::Destroy(two);
    Step();
    four->SetActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"three", "one"}));
    four->SetActive(true);
    auto* late = GameObject::Create("late");
    late->AddComponent<OtherMarker>(-9);
    GameObject::DestroyComponent(late->GetComponent<OtherMarker>());
    EXPECT_EQ(names(), (std::vector<std::string>{"late", "three", "one", "four"})) << "until the end of the frame";
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"three", "one", "four"}));
    // Walking while a component of the type is added: the new one joins the next walk.
    int seen = 0;
    eng().ForEachActive<Marker>([&](Marker*) {
        if (seen++ == 0) GameObject::Create("added")->AddComponent<Marker>();
    });
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(eng().componentCount(), 5u);
}

// The look-ups by type walk the loaded scenes: every scene, every depth, whatever the hierarchy's order, and
// the answer comes in update order (execution order, then order of adding) as the engine's walks meet them.
TEST_F(SceneModelTest, LookupsByTypeFindEveryComponentInUpdateOrder) {
    auto names = [&](bool includeInactive) {
        std::vector<std::string> out;
        for (Marker* m : eng().FindObjectsOfType<Marker>(includeInactive)) out.push_back(m->name());
        return out;
    };
    using Names = std::vector<std::string>;
    auto* root = GameObject::Create("root");
    auto* leaf = GameObject::Create("leaf", GameObject::Create("mid", root));
    // Added in an order that is neither the hierarchy's nor the execution order's.
    leaf->AddComponent<Marker>();
    root->AddComponent<OtherMarker>(3);
    auto* kept = GameObject::Create("kept");
    kept->AddComponent<OtherMarker>(-2);
    GameObject::DontDestroyOnLoad(kept);
    auto* hidden = GameObject::Create("hidden", leaf);
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    auto* off = GameObject::Create("off");
    off->AddComponent<OtherMarker>(3)->SetEnabled(false);
    auto* moved = GameObject::Create("moved");
    moved->AddComponent<OtherMarker>(-2);
    moved->SetParent(leaf);
    EXPECT_EQ(names(false), (Names{"kept", "moved", "leaf", "root"}));
    EXPECT_EQ(names(true), (Names{"kept", "moved", "leaf", "hidden", "root", "off"}));
    EXPECT_EQ(eng().FindObjectOfType<Marker>(), kept->GetComponent<Marker>()) << "the first in update order";
    EXPECT_EQ(eng().FindObjectOfType<Probe>(true), nullptr);
    const size_t all = eng().componentCount();
    // A list of one type made now holds the same components in the same order.
    Names walked;
    eng().ForEachActive<Marker>([&](Marker* m) { walked.push_back(m->name()); });
    EXPECT_EQ(walked, names(false));
    // The first active one from the kind's own list is the first that the walk of the scenes finds.
    EXPECT_EQ(eng().FirstActive<Marker>(), kept->GetComponent<Marker>());
    EXPECT_EQ(eng().FirstActive<Probe>(), nullptr);
    kept->GetComponent<Marker>()->SetEnabled(false);
    EXPECT_EQ(eng().FirstActive<Marker>(), moved->GetComponent<Marker>());
    EXPECT_EQ(eng().FirstActive<Marker>(), eng().FindObjectOfType<Marker>());
    kept->GetComponent<Marker>()->SetEnabled(true);
    // Destroyed: found until the end of the frame (a component) or gone at once (an object).
    GameObject::DestroyComponent(moved->GetComponent<Marker>());
    GameObject::DestroyImmediate(hidden);
    EXPECT_EQ(names(true), (Names{"kept", "moved", "leaf", "root", "off"}));
    Step();
    EXPECT_EQ(names(true), (Names{"kept", "leaf", "root", "off"}));
    EXPECT_EQ(eng().componentCount(), all - 2);
    eng().FindObjectOfType<Marker>()->SetEnabled(false);
    EXPECT_EQ(eng().FirstActive<Marker>(), leaf->GetComponent<Marker>());
    EXPECT_EQ(eng().FirstActive<Marker>(), eng().FindObjectOfType<Marker>());
    kept->GetComponent<Marker>()->SetEnabled(true);
    // A scene load leaves the persistent ones.
    eng().scenes().Register("next", [](Scene&) { GameObject::Create("fresh")->AddComponent<Marker>(); });
    EXPECT_TRUE(eng().scenes().LoadScene("next"));
    Step();
    EXPECT_EQ(names(true), (Names{"kept", "fresh"}));
    EXPECT_EQ(eng().componentCount(), all - 5 + 1);
}

namespace {

// Logs only its LateUpdate: a class without the other per-frame hooks.
class LateOnly : public Component {
public:
    explicit LateOnly(std::string id) : m_id(std::move(id)) {}
    void LateUpdate() override {
        if (g_trace) g_trace->push_back(m_id + ":late");
    }

private:
    std::string m_id;
};

// The world pose as worked out from the local poses up the chain, without anything kept.
struct Pose {
    Vec3 position;
    float rotation;
    Vec3 scale;
};
Pose FromLocals(const GameObject& o) {
    if (!o.parent()) return {o.localPosition(), o.localRotation(), o.localScale()};
    const Pose p = FromLocals(*o.parent());
    const Vec3 s = o.localScale();
    return {o.parent()->TransformPoint(o.localPosition()), p.rotation + o.localRotation(),
            {p.scale.x * s.x, p.scale.y * s.y, p.scale.z * s.z}};
}

}  // namespace

TEST_F(SceneModelTest, WorldPoseFollowsEveryChangeAfterItWasRead) {
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top);
    auto* leaf = GameObject::Create("leaf", mid);
    auto* other = GameObject::Create("other");
    leaf->SetLocalPosition({1, 2, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"top moves", [&] { top->SetLocalPosition({5, -3, 1}); }},
        {"mid turns", [&] { mid->SetLocalRotation(30); }},
        {"mid scales", [&] { mid->SetLocalScale({2, 0.5f, 1}); }},
        {"top turns", [&] { top->SetRotation(-45); }},
        {"leaf moves", [&] { leaf->Translate({0.25f, 0, 0}); }},
        {"leaf moves in the world", [&] { leaf->SetPosition({7, 7, 0}); }},
        {"leaf changes parent, pose kept", [&] { leaf->SetParent(other, true); }},
        {"the new parent moves", [&] { other->SetLocalPosition({-4, 0, 0}); }},
        {"leaf goes back, local pose kept", [&] { leaf->SetParent(mid, false); }},
        {"mid becomes a root", [&] { mid->SetParent(nullptr, false); }},
    };
    for (const auto& c : changes) {
        // Every pose read before the change, so that a kept one could go stale.
        for (auto* o : {top, mid, leaf, other}) (void)o->position(), (void)o->rotation(), (void)o->lossyScale();
        c.apply();
        for (auto* o : {top, mid, leaf, other}) {
            const Pose want = FromLocals(*o);
            EXPECT_EQ(o->position(), want.position) << c.what << ": " << o->name();
            EXPECT_EQ(o->rotation(), want.rotation) << c.what << ": " << o->name();
            EXPECT_EQ(o->lossyScale(), want.scale) << c.what << ": " << o->name();
        }
    }
}

TEST_F(SceneModelTest, WalksKeepUpWithEnablingAndClassesWithoutTheHook) {
    auto* a = GameObject::Create("a");
    auto* late = a->AddComponent<LateOnly>("a");
    auto* b = GameObject::Create("b");
    b->AddComponent<LateOnly>("b");
    b->AddComponent<Probe>("p");
    auto lates = [&] {
        trace.clear();
        Step();
        std::vector<std::string> out;
        for (auto& t : trace)
            if (t.find(":late") != std::string::npos || t.find(":update") != std::string::npos) out.push_back(t);
        return out;
    };
    const std::vector<std::string> all = {"p:update", "a:late", "b:late", "p:late"};
    EXPECT_EQ(lates(), all);
    EXPECT_EQ(lates(), all) << "a class without Update still gets LateUpdate every frame";
    late->SetEnabled(false);
    EXPECT_EQ(lates(), (std::vector<std::string>{"p:update", "b:late", "p:late"}));
    late->SetEnabled(true);
    EXPECT_EQ(lates(), all) << "enabled again, in its old place";
    b->SetActive(false);
    EXPECT_EQ(lates(), (std::vector<std::string>{"a:late"}));
    b->SetActive(true);
    EXPECT_EQ(lates(), all);
    GameObject::DestroyImmediate(a);
    EXPECT_EQ(lates(), (std::vector<std::string>{"p:update", "b:late", "p:late"}));
}

namespace {

// Logs its LateUpdate, which it can skip for a while; skipped from its Awake when asked.
class Skipper : public Component {
public:
    Skipper(std::string id, bool skipAtAwake) : m_id(std::move(id)), m_skipAtAwake(skipAtAwake) {}
    void Awake() override {
        if (m_skipAtAwake) Skip(true);
    }
    void LateUpdate() override {
        if (g_trace) g_trace->push_back(m_id + ":late");
    }
    void Skip(bool skip) { SkipFrameHook(FrameHook::LateUpdate, skip); }

private:
    std::string m_id;
    bool m_skipAtAwake;
};

// Runs the action it points to (when there is one) from each LateUpdate.
struct WalkHook : Component {
    std::function<void()>* action = nullptr;
    void LateUpdate() override {
        if (*action) (*action)();
    }
};

// The LateUpdate lines of Skippers "s0" to "s<count-1>" for which runs holds.
std::vector<std::string> SkipperLates(int count, const std::function<bool(int)>& runs) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        if (runs(i)) out.push_back("s" + std::to_string(i) + ":late");
    return out;
}

// Runs an action once, from its Update or its LateUpdate.
class Trigger : public Component {
public:
    Trigger(bool late, std::function<void()> action) : m_late(late), m_action(std::move(action)) {}
    void Update() override {
        if (!m_late) Fire();
    }
    void LateUpdate() override {
        if (m_late) Fire();
    }

private:
    void Fire() {
        if (auto a = std::move(m_action)) a();
        m_action = nullptr;
    }
    bool m_late;
    std::function<void()> m_action;
};

}  // namespace

TEST_F(SceneModelTest, SkippedFrameHooksComeBackInTheirPlace) {
    auto* a = GameObject::Create("a")->AddComponent<Skipper>("a", false);
    auto* b = GameObject::Create("b")->AddComponent<Skipper>("b", true);
    auto* c = GameObject::Create("c")->AddComponent<Skipper>("c", false);
    auto lates = [&] {
        trace.clear();
        Step();
        return trace;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(lates(), (L{"a:late", "c:late"})) << "skipped from its Awake";
    b->Skip(false);
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late"})) << "back between the others";
    a->Skip(true);
    a->Skip(true);
    EXPECT_EQ(lates(), (L{"b:late", "c:late"}));
    a->Skip(false);
    a->SetEnabled(false);
    EXPECT_EQ(lates(), (L{"b:late", "c:late"})) << "back but disabled";
    a->SetEnabled(true);
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late"}));

    // Put back from another component's Update: in that frame's LateUpdate already; from a LateUpdate: in
    // that walk when its place is still ahead, else the next frame on.
    c->Skip(true);
    GameObject::Create("t1")->AddComponent<Trigger>(false, [&] { c->Skip(false); });
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late"}));
    b->Skip(true);
    GameObject::Create("t2")->AddComponent<Trigger>(true, [&] { b->Skip(false); });
    EXPECT_EQ(lates(), (L{"a:late", "c:late"}));
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late"}));
    // Put back from the LateUpdate of one ahead of it: in that same walk. Skipped from one ahead: not in it.
    Skipper* d = nullptr;
    Skipper* e = nullptr;
    b->Skip(true);
    GameObject::Create("t4")->AddComponent<Trigger>(true, [&] {
        b->Skip(false);
        d->Skip(false);
    });
    d = GameObject::Create("d")->AddComponent<Skipper>("d", true);
    EXPECT_EQ(lates(), (L{"a:late", "c:late", "d:late"})) << "b behind the walk, d ahead of it";
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late", "d:late"}));
    GameObject::Create("t5")->AddComponent<Trigger>(true, [&] { e->Skip(true); });
    e = GameObject::Create("e")->AddComponent<Skipper>("e", false);
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late", "d:late"}));
    e->Skip(false);
    EXPECT_EQ(lates(), (L{"a:late", "b:late", "c:late", "d:late", "e:late"}));
    GameObject::Destroy(&d->gameObject());
    GameObject::Destroy(&e->gameObject());
    Step();

    // Skipped and put back during a walk, then destroyed before the walk ends: nothing runs on it.
    b->Skip(true);
    GameObject::Create("t3")->AddComponent<Trigger>(true, [&] {
        b->Skip(false);
        GameObject::Destroy(&b->gameObject());
    });
    EXPECT_EQ(lates(), (L{"a:late", "c:late"}));
    EXPECT_EQ(lates(), (L{"a:late", "c:late"}));
}

TEST_F(SceneModelTest, AWalkOfManyPassesOverTheSkippedInOrder) {
    // More components than one word of the walk's run bits holds, some skipped, some changed during the walk
    // by one that runs before them all.
    std::vector<Skipper*> s;
    std::function<void()> duringWalk;
    GameObject::Create("hook")->AddComponent<WalkHook>()->action = &duringWalk;
    for (int i = 0; i < 150; ++i)
        s.push_back(GameObject::Create("s")->AddComponent<Skipper>("s" + std::to_string(i), i % 3 == 0));
    auto expected = [](const std::function<bool(int)>& runs) { return SkipperLates(150, runs); };
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int i) { return i % 3 != 0; }));
    duringWalk = [&] {
        s[141]->Skip(false);
        s[129]->Skip(false);
        s[100]->Skip(true);
        s[64]->Skip(true);
    };
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int i) { return (i % 3 != 0 || i == 129 || i == 141) && i != 100 && i != 64; }));
    duringWalk = nullptr;
    for (auto* k : s) k->Skip(false);
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int) { return true; }));
    // Changed just ahead of the walk (among the places it has found ahead of it): put back, skipped, disabled.
    s[2]->Skip(true);
    duringWalk = [&] {
        s[2]->Skip(false);
        s[1]->Skip(true);
        s[3]->SetEnabled(false);
    };
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int i) { return i != 1 && i != 3; }));
    duringWalk = nullptr;
    s[1]->Skip(false);
    s[3]->SetEnabled(true);
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int) { return true; }));
}

TEST_F(SceneModelTest, AClassWithoutAHookHoldsNoPlaceInItsWalk) {
    // A component joins only the walks of the hooks its class has, from the moment it is added (a skipped hook
    // keeps its place), and leaves them when it is destroyed.
    std::function<void()> duringWalk;
    GameObject::Create("hook")->AddComponent<WalkHook>()->action = &duringWalk;
    Step();
    const size_t base = eng().frameWalkEntries();
    for (int i = 0; i < 10; ++i) GameObject::Create("plain")->AddComponent<Marker>();
    EXPECT_EQ(eng().frameWalkEntries(), base) << "no per-frame hook: in no walk";
    std::vector<Skipper*> s;
    for (int i = 0; i < 150; ++i)
        s.push_back(GameObject::Create("s")->AddComponent<Skipper>("s" + std::to_string(i), i % 3 == 0));
    EXPECT_EQ(eng().frameWalkEntries(), base + 150) << "LateUpdate only: in that walk alone";
    auto expected = [](const std::function<bool(int)>& runs) { return SkipperLates(150, runs); };
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int i) { return i % 3 != 0; }));
    duringWalk = [&] { s[6]->Skip(false); };
    GameObject::DestroyImmediate(&s[3]->gameObject());
    trace.clear();
    Step();
    EXPECT_EQ(trace, expected([](int i) { return i % 3 != 0 || i == 6; }));
    EXPECT_EQ(eng().frameWalkEntries(), base + 149);
}

namespace {
class GroupA : public Component {};
class GroupB : public Component {};
}  // namespace

TEST_F(SceneModelTest, RememberedLookupsFollowEveryChangeOfTheComponents) {
    auto* o = GameObject::Create("o");
    GroupA* first = nullptr;
    GroupA* second = nullptr;
    GroupB* other = nullptr;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"none yet", [] {}},
        {"one added", [&] { first = o->AddComponent<GroupA>(); }},
        {"another type added", [&] { other = o->AddComponent<GroupB>(); }},
        {"a second of the type", [&] { second = o->AddComponent<GroupA>(); }},
        {"the first destroyed at the end of the frame", [&] { GameObject::DestroyComponent(first); }},
        {"the other type destroyed", [&] { GameObject::DestroyComponent(other); }},
        {"the second destroyed", [&] { GameObject::DestroyComponent(second); }},
        {"one added again", [&] { first = o->AddComponent<GroupA>(); }},
    };
    for (const auto& c : changes) {
        // Both asked before the change (one type after the other), so that a remembered answer could go stale.
        (void)o->GetComponentMemo<GroupA>(), (void)o->GetComponentMemo<GroupB>(), (void)o->GetComponentMemo<GroupA>();
        c.apply();
        for (int step = 0; step < 2; ++step) {
            EXPECT_EQ(o->GetComponentMemo<GroupA>(), o->GetComponent<GroupA>()) << c.what << ", step " << step;
            EXPECT_EQ(o->GetComponentMemo<GroupB>(), o->GetComponent<GroupB>()) << c.what << ", step " << step;
            EXPECT_EQ(o->GetComponentMemo<GroupA>(), o->GetComponent<GroupA>()) << c.what << ", step " << step;
            Step();
        }
    }
    EXPECT_NE(o->GetComponentMemo<GroupA>(), nullptr);
    EXPECT_EQ(o->GetComponentMemo<GroupB>(), nullptr);
}

namespace {

// Counts how often it was told that its object's pose may have changed.
class PoseWatcher : public Component {
public:
    explicit PoseWatcher(bool watchFromTheStart = true) { WatchPose(watchFromTheStart); }
    void OnPoseChanged() override { ++told; }
    int told = 0;
};

}  // namespace

TEST_F(SceneModelTest, PositionAndRotationSetAtOnceGiveTheSamePosesBelow) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* childA = GameObject::Create("child", a);
    auto* childB = GameObject::Create("child", b);
    for (auto* c : {childA, childB}) c->SetLocalPosition({0.5f, -1.25f, 0});
    (void)childA->position(), (void)childB->position();
    a->SetLocalPosition({3.1f, -2.7f, 0});
    a->SetLocalRotation(33.3f);
    b->SetLocalPositionAndRotation({3.1f, -2.7f, 0}, 33.3f);
    EXPECT_EQ(childA->position(), childB->position());
    EXPECT_EQ(childA->rotation(), childB->rotation());
}

TEST_F(SceneModelTest, PoseWatchersAreToldOfEveryChangeAboveThem) {
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top);
    auto* leaf = GameObject::Create("leaf", mid);
    auto* other = GameObject::Create("other");
    auto* onLeaf = leaf->AddComponent<PoseWatcher>();
    auto* onMid = mid->AddComponent<PoseWatcher>();
    auto* late = other->AddComponent<PoseWatcher>(false);
    auto* gone = other->AddComponent<PoseWatcher>();
    // A deep chain under top with a watcher at its end.
    GameObject* deep = mid;
    for (int i = 0; i < 12; ++i) deep = GameObject::Create("deep" + std::to_string(i), deep);
    auto* onDeep = deep->AddComponent<PoseWatcher>();
    struct Change {
        const char* what;
        std::function<void()> apply;
        int leaf, mid, late, deep;  // times told at least (0: not told)
        bool readFirst = true;      // every pose read before the change
    };
    const std::vector<Change> changes = {
        {"leaf moves", [&] { leaf->SetLocalPosition({1, 0, 0}); }, 1, 0, 0, 0},
        {"the same place again", [&] { leaf->SetLocalPosition({1, 0, 0}); }, 0, 0, 0, 0},
        {"mid turns", [&] { mid->SetLocalRotation(30); }, 1, 1, 0, 1},
        {"top scales", [&] { top->SetLocalScale({2, 2, 1}); }, 1, 1, 0, 1},
        {"top moves twice, nothing read between",
         [&] {
             top->SetLocalPosition({3, 0, 0});
             top->SetLocalPosition({4, 0, 0});
         },
         2, 2, 0, 2, false},
        {"top moves again, still nothing read", [&] { top->Translate({1, 0, 0}); }, 1, 1, 0, 1, false},
        {"leaf changes parent, pose kept", [&] { leaf->SetParent(other, true); }, 2, 0, 0, 0},
        {"the old parent moves", [&] { mid->SetLocalPosition({0, 5, 0}); }, 0, 1, 0, 1},
        {"the new parent moves", [&] { other->SetLocalPosition({-4, 0, 0}); }, 1, 0, 0, 0},
        {"another starts watching", [&] { late->WatchPose(true); }, 0, 0, 0, 0},
        {"the new parent turns", [&] { other->SetLocalRotation(90); }, 1, 0, 1, 0},
        {"the new parent moves and turns at once", [&] { other->SetLocalPositionAndRotation({-5, 1, 0}, 45); }, 1,
         0, 1, 0},
        {"the same pose again at once", [&] { other->SetLocalPositionAndRotation({-5, 1, 0}, 45); }, 0, 0, 0, 0},
        {"the new parent turns back at once", [&] { other->SetLocalPositionAndRotation({-5, 1, 0}, 90); }, 1, 0, 1,
         0},
        {"mid and below become a root of their own", [&] { mid->SetParent(nullptr, false); }, 0, 1, 0, 1},
        {"top moves without them", [&] { top->SetLocalPosition({9, 9, 0}); }, 0, 0, 0, 0},
        {"a watcher stops", [&] { onMid->WatchPose(false); }, 0, 0, 0, 0},
        {"mid moves, its watcher stopped", [&] { mid->SetLocalPosition({1, 1, 0}); }, 0, 0, 0, 1},
        {"a watcher destroyed, the new parent moves",
         [&] {
             GameObject::DestroyComponent(gone);
             Step();
             other->SetLocalPosition({0, 0, 0});
         },
         1, 0, 1, 0},
        {"the deep chain goes under leaf", [&] { mid->SetParent(leaf, false); }, 0, 0, 0, 1},
        {"other moves the whole lot", [&] { other->SetLocalPosition({2, 2, 0}); }, 1, 0, 1, 1},
    };
    auto check = [](const char* what, const char* who, int told, int want) {
        if (want == 0)
            EXPECT_EQ(told, 0) << what << ": " << who;
        else
            EXPECT_GE(told, want) << what << ": " << who;
    };
    for (const auto& c : changes) {
        if (c.readFirst)
            for (auto* o : {top, mid, leaf, other, deep}) (void)o->position();
        const int was[4] = {onLeaf->told, onMid->told, late->told, onDeep->told};
        c.apply();
        check(c.what, "leaf", onLeaf->told - was[0], c.leaf);
        check(c.what, "mid", onMid->told - was[1], c.mid);
        check(c.what, "late", late->told - was[2], c.late);
        check(c.what, "deep", onDeep->told - was[3], c.deep);
    }
    // Leaf destroyed with everything below it: the watcher left on its old parent is still told.
    GameObject::Destroy(leaf);
    Step();
    const int was = late->told;
    other->SetLocalPosition({3, 3, 0});
    EXPECT_EQ(late->told - was, 1);
}

// A move between two parents at rest at the origin (a pool's parking root and no parent) leaves the poses
// below as they were, to the bit, and tells no watcher; any other move tells them and the poses are worked out
// anew. Each case moves a small figure (a turned child with a watcher) and compares its world poses with the
// same figure made fresh under the new parent.
TEST_F(SceneModelTest, AMoveBetweenParentsAtRestAtTheOriginKeepsEveryPoseAndTellsNoWatcher) {
    auto* rest = GameObject::Create("rest");
    auto* parking = GameObject::Create("parking", rest);  // at rest under a root at rest
    auto* moved = GameObject::Create("moved");
    moved->SetLocalPosition({1, 0, 0});
    auto* turned = GameObject::Create("turned");
    turned->SetLocalRotation(90);
    auto* scaled = GameObject::Create("scaled");
    scaled->SetLocalScale({2, 2, 1});
    auto* underMoved = GameObject::Create("underMoved", moved);  // at rest itself, its parent is not
    struct Case {
        const char* what;
        GameObject* from;
        GameObject* to;
        Vec3 at;
        bool told;
    };
    const float negZero = -0.0f;
    const Case cases[] = {
        {"parking to no parent", parking, nullptr, {3.5f, -2.25f, 0}, false},
        {"no parent to parking", nullptr, parking, {3.5f, -2.25f, 0}, false},
        {"parking to a root at rest", parking, rest, {0.1f, 7, 0}, false},
        {"to a parent moved", nullptr, moved, {3.5f, -2.25f, 0}, true},
        {"to a parent turned", parking, turned, {3.5f, -2.25f, 0}, true},
        {"to a parent scaled", nullptr, scaled, {3.5f, -2.25f, 0}, true},
        {"to a parent at rest under a moved one", parking, underMoved, {3.5f, -2.25f, 0}, true},
        {"from a moved parent to no parent", moved, nullptr, {3.5f, -2.25f, 0}, true},
        {"a -0 of its own", nullptr, parking, {negZero, 2, 0}, true},
    };
    auto bits = [](Vec3 v) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                     std::bit_cast<uint32_t>(v.z)};
    };
    for (const Case& c : cases) {
        auto* figure = GameObject::Create("figure", c.from);
        figure->SetLocalPositionAndRotation(c.at, 20);
        auto* limb = GameObject::Create("limb", figure);
        limb->SetLocalPositionAndRotation({0.3f, -1.1f, 0}, 15);
        auto* watcher = limb->AddComponent<PoseWatcher>();
        (void)limb->position();  // poses known before the move
        figure->SetParent(c.to, false);
        EXPECT_EQ(watcher->told > 0, c.told) << c.what;
        auto* fresh = GameObject::Create("fresh", c.to);
        fresh->SetLocalPositionAndRotation(c.at, 20);
        auto* freshLimb = GameObject::Create("limb", fresh);
        freshLimb->SetLocalPositionAndRotation({0.3f, -1.1f, 0}, 15);
        EXPECT_EQ(bits(limb->position()), bits(freshLimb->position())) << c.what;
        EXPECT_EQ(bits(figure->position()), bits(fresh->position())) << c.what;
        EXPECT_EQ(std::bit_cast<uint32_t>(limb->rotation()), std::bit_cast<uint32_t>(freshLimb->rotation())) << c.what;
        GameObject::DestroyImmediate(figure);
        GameObject::DestroyImmediate(fresh);
    }
}

// A watcher told of a change reads the new poses everywhere below the object that changed.
TEST_F(SceneModelTest, PoseWatchersReadTheNewPosesBelow) {
    struct Reader : Component {
        GameObject* of = nullptr;
        std::vector<Vec3> read;
        Reader() { WatchPose(true); }
        void OnPoseChanged() override { read.push_back(of->position()); }
    };
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top);
    auto* leaf = GameObject::Create("leaf", mid);
    leaf->SetLocalPosition({1, 0, 0});
    auto* reader = top->AddComponent<Reader>();
    reader->of = leaf;
    mid->AddComponent<Reader>()->of = leaf;  // a second watcher below, reading the same
    (void)leaf->position();
    top->SetLocalPosition({10, 0, 0});
    ASSERT_EQ(reader->read.size(), 1u);
    EXPECT_EQ(reader->read[0], (Vec3{11, 0, 0}));
    top->SetLocalScale({2, 2, 1});
    ASSERT_EQ(reader->read.size(), 2u);
    EXPECT_EQ(reader->read[1], (Vec3{12, 0, 0}));
}

namespace {

// Classes that have OnEnable or OnDisable in every way a class can come by them.
class EnableLogger : public Component {
public:
    explicit EnableLogger(std::string id) : m_id(std::move(id)) {}
    void OnEnable() override { Log("enable"); }

protected:
    void Log(const char* what) {
        if (g_trace) g_trace->push_back(m_id + ":" + what);
    }
    std::string m_id;
};
// Inherits OnEnable and adds OnDisable.
class BothByInheritance : public EnableLogger {
public:
    using EnableLogger::EnableLogger;
    void OnDisable() override { Log("disable"); }
};
// Hooks that cannot be named from outside the class.
class PrivateHooks : public Component {
public:
    explicit PrivateHooks(std::string id) : m_id(std::move(id)) {}

private:
    void OnEnable() override { g_trace->push_back(m_id + ":enable"); }
    void OnDisable() override { g_trace->push_back(m_id + ":disable"); }
    std::string m_id;
};
// No activation hook, but an Update: the per-frame walk must still follow its activation.
class UpdateOnly : public Component {
public:
    explicit UpdateOnly(std::string id) : m_id(std::move(id)) {}
    void Update() override { g_trace->push_back(m_id + ":update"); }

private:
    std::string m_id;
};
// Adds a component to its object from its OnEnable, the first time.
class Grower : public Component {
public:
    void OnEnable() override {
        g_trace->push_back("grower:enable");
        if (!m_grown) {
            m_grown = true;
            gameObject().AddComponent<EnableLogger>("grown");
        }
    }

private:
    bool m_grown = false;
};

}  // namespace

TEST_F(SceneModelTest, ActivationTellsEveryClassThatHasAHookAndOnlyOnce) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    a->AddComponent<EnableLogger>("direct");
    a->AddComponent<Marker>();
    a->AddComponent<BothByInheritance>("inherited");
    auto* b = GameObject::Create("b", root);
    b->AddComponent<PrivateHooks>("private");
    b->AddComponent<UpdateOnly>("updater");
    auto* c = GameObject::Create("c", b);
    c->AddComponent<Grower>();
    Step();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"the root leaves", [&] { root->SetActive(false); }, {"inherited:disable", "private:disable"}},
        {"the root comes back",
         [&] { root->SetActive(true); },
         {"direct:enable", "inherited:enable", "private:enable", "grower:enable", "grown:enable", "updater:update"}},
        {"one branch leaves", [&] { b->SetActive(false); }, {"private:disable"}},
        {"and comes back",
         [&] { b->SetActive(true); },
         {"private:enable", "grower:enable", "grown:enable", "updater:update"}},
        {"moved under an inactive parent and back",
         [&] {
             auto* parking = GameObject::Create("parking");
             parking->SetActive(false);
             root->SetParent(parking, false);
             Step();
             root->SetParent(nullptr, false);
         },
         {"inherited:disable", "private:disable", "direct:enable", "inherited:enable", "private:enable",
          "grower:enable", "grown:enable", "updater:update"}},
        {"nothing changes", [] {}, {"updater:update"}},
    };
    for (const auto& k : cases) {
        trace.clear();
        k.change();
        Step();
        EXPECT_EQ(trace, k.want) << k.what;
    }
    trace.clear();
    root->SetActive(false);
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"inherited:disable", "private:disable"}))
        << "an inactive figure's Update does not run";
}

namespace {

// Logs its Start; may switch another object on from it.
class Starter : public Component {
public:
    explicit Starter(int id) : m_id(id) {}
    GameObject* wakes = nullptr;
    void Start() override {
        g_trace->push_back(std::to_string(m_id));
        if (wakes) wakes->SetActive(true);
    }

private:
    int m_id;
};

}  // namespace

TEST_F(SceneModelTest, StartsRunOnceInTheFirstFrameTheirObjectIsActive) {
    // More than a few words of the start walk's bits, every third object inactive.
    std::vector<GameObject*> objs;
    std::vector<Starter*> starters;
    for (int i = 0; i < 200; ++i) {
        objs.push_back(GameObject::Create("o" + std::to_string(i)));
        if (i % 3 == 0) objs.back()->SetActive(false);
        starters.push_back(objs.back()->AddComponent<Starter>(i));
    }
    auto started = [&](int from, int to, int step) {
        std::vector<std::string> out;
        for (int i = from; i < to; i += step) out.push_back(std::to_string(i));
        return out;
    };
    // Switched on from a Start: one ahead of the walk starts in it, one behind it in the frame's next start walk.
    starters[100]->wakes = objs[150];
    starters[101]->wakes = objs[3];
    std::vector<std::string> want;
    for (int i = 0; i < 200; ++i)
        if (i % 3 != 0 || i == 150) want.push_back(std::to_string(i));
    want.push_back("3");
    Step();
    EXPECT_EQ(trace, want);
    trace.clear();
    for (int i = 0; i < 200; i += 6) objs[i]->SetActive(true);
    objs[1]->SetActive(false);
    objs[1]->SetActive(true);
    Step();
    std::vector<std::string> woken = started(0, 200, 6);
    woken.erase(std::find(woken.begin(), woken.end(), "150"));
    EXPECT_EQ(trace, woken) << "each starts once, in order, when its object comes on";
    trace.clear();
    Step(2);
    EXPECT_TRUE(trace.empty());
}

namespace {
class Numbered : public Component {
public:
    explicit Numbered(int n) : number(n) {}
    int number;
};
class OtherNumbered : public Numbered {
public:
    using Numbered::Numbered;
};
}  // namespace

TEST_F(SceneModelTest, AnObjectsComponentsKeepTheirOrderInPlaceAndInABlockOfTheirOwn) {
    // Up to three components lie in the object itself, more in a block: over a table of counts, destroyed
    // places and components added after, the list, the look-ups and the handles stay as a plain list's.
    struct Case {
        int count;
        std::vector<int> destroyed;  // places among the first count
        int addedAfter;
    };
    const std::vector<Case> cases = {
        {0, {}, 1}, {1, {0}, 0}, {2, {1}, 2}, {3, {}, 0}, {3, {0, 2}, 3}, {4, {3}, 0},
        {4, {0, 1, 2}, 1}, {5, {1, 4}, 4}, {9, {0, 3, 4, 8}, 6}, {7, {0, 1, 2, 3, 4, 5, 6}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", added after " + std::to_string(c.addedAfter));
        auto* o = GameObject::Create("listed");
        std::vector<Numbered*> made;
        std::vector<Ref<Numbered>> handles;
        for (int i = 0; i < c.count; ++i) {
            made.push_back(i % 2 ? o->AddComponent<OtherNumbered>(i) : o->AddComponent<Numbered>(i));
            handles.emplace_back(made.back());
        }
        std::vector<int> expected;
        for (int i = 0; i < c.count; ++i)
            if (std::find(c.destroyed.begin(), c.destroyed.end(), i) == c.destroyed.end()) expected.push_back(i);
        for (int i : c.destroyed) GameObject::DestroyComponent(made[i]);
        Step();
        for (int i = 0; i < c.addedAfter; ++i) {
            o->AddComponent<Numbered>(100 + i);
            expected.push_back(100 + i);
        }
        std::vector<int> listed;
        for (auto& comp : o->components()) listed.push_back(static_cast<Numbered*>(comp.get())->number);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(o->components().size(), expected.size());
        std::vector<int> found;
        for (auto* n : o->GetComponents<Numbered>()) found.push_back(n->number);
        EXPECT_EQ(found, expected);
        auto* first = o->GetComponent<Numbered>();
        EXPECT_EQ(first ? first->number : -1, expected.empty() ? -1 : expected.front());
        std::vector<int> others;
        for (auto* n : o->GetComponents<OtherNumbered>()) others.push_back(n->number);
        std::vector<int> odd;
        for (int n : expected)
            if (n < 100 && n % 2) odd.push_back(n);
        EXPECT_EQ(others, odd);
        for (int i = 0; i < c.count; ++i) {
            const bool gone = std::find(c.destroyed.begin(), c.destroyed.end(), i) != c.destroyed.end();
            EXPECT_EQ(handles[i].get() == nullptr, gone) << "handle " << i;
            if (!gone) {
                EXPECT_EQ(handles[i]->number, i);
            }
        }
        // A handle made now shares the count the object holds.
        if (!expected.empty()) {
            Ref<Component> last(o->components().rbegin()->get());
            EXPECT_EQ(last.lock().get(), o->components()[o->components().size() - 1].get());
        }
        GameObject::DestroyImmediate(o);
        for (auto& h : handles) EXPECT_EQ(h.get(), nullptr);
    }
}

namespace {

// Destroys its target at once when it is destroyed itself (a walk of a destroy within another's).
class DestroysAlong : public Component {
public:
    GameObject* target = nullptr;
    void OnDestroy() override {
        if (target) GameObject::DestroyImmediate(target);
    }
};

// A tree for the destroy cases: "name" an object, "name>parent" one under the named parent, "name>parent!target"
// one whose first component destroys the named target as it goes. Every object has a Probe named as it is.
struct TreeCase {
    const char* name;
    std::vector<std::string> objects;
    std::string destroyed;                 // the object destroyed at once
    std::vector<std::string> expected;     // the OnDestroy calls, in order
};

}  // namespace

// A destroy walks the object's components, then each child's own destroy, in order; a component's OnDestroy
// may destroy another object (its walk runs within this one, and an object it destroyed ahead is not walked
// again). Once the frame's end has let go what was destroyed at once, nothing of it stays alive: the walks kept
// no object or component.
TEST_F(SceneModelTest, DestroysWithinDestroysWalkEveryObjectOnceAndKeepNothing) {
    std::vector<TreeCase> cases = {
        {"children depth first", {"r", "a>r", "a1>a", "b>r"}, "r", {"r", "a", "a1", "b"}},
        {"another tree destroyed by the first component",
         {"r>!x", "a>r", "x", "x1>x", "x2>x", "x21>x2"}, "r", {"x", "x1", "x2", "x21", "r", "a"}},
        {"a later sibling destroyed ahead", {"r", "a>r!b", "b>r", "b1>b", "c>r"}, "r", {"r", "b", "b1", "a", "c"}},
        {"the parent destroyed from below", {"r", "a>r!r", "b>r"}, "r", {"r", "a", "b"}},
        {"a destroy of a leaf within the tree's own walk", {"r!a1", "a>r", "a1>a", "a2>a"}, "r",
         {"a1", "r", "a", "a2"}},
    };
    // Many children, each destroying a tree of its own: the walks stack far past any first room.
    TreeCase many{"many children, each destroying a tree", {"r"}, "r", {"r"}};
    for (int i = 0; i < 300; ++i) {
        const std::string c = "c" + std::to_string(i), t = "t" + std::to_string(i);
        many.objects.push_back(c + ">r!" + t);
        many.objects.push_back(t);
        for (int k = 0; k < 3; ++k) many.objects.push_back(t + "." + std::to_string(k) + ">" + t);
    }
    for (int i = 0; i < 300; ++i) {
        const std::string t = "t" + std::to_string(i);
        for (const std::string& e : {t, t + ".0", t + ".1", t + ".2", "c" + std::to_string(i)}) many.expected.push_back(e);
    }
    cases.push_back(many);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, GameObject*> made;
        std::vector<std::pair<DestroysAlong*, std::string>> targets;
        std::vector<std::weak_ptr<GameObject>> objects;
        std::vector<Ref<Component>> components;
        for (const std::string& spec : c.objects) {
            const size_t bang = spec.find('!'), arrow = spec.find('>');
            const std::string name = spec.substr(0, std::min(arrow, bang));
            const std::string parent = arrow == std::string::npos ? "" : spec.substr(arrow + 1, bang == std::string::npos ? std::string::npos : bang - arrow - 1);
            auto* o = GameObject::Create(name, parent.empty() ? nullptr : made.at(parent));
            if (bang != std::string::npos) {
                auto* along = o->AddComponent<DestroysAlong>();
                targets.emplace_back(along, spec.substr(bang + 1));
                components.emplace_back(along);
            }
            components.emplace_back(o->AddComponent<Probe>(name));
            made[name] = o;
            objects.push_back(o->shared_from_this());
        }
        for (auto& [along, target] : targets) along->target = made.at(target);
        Step();
        trace.clear();
        GameObject::DestroyImmediate(made.at(c.destroyed));
        std::vector<std::string> destroys;
        for (const auto& t : trace)
            if (t.size() > 8 && t.compare(t.size() - 8, 8, ":destroy") == 0) destroys.push_back(t.substr(0, t.size() - 8));
        EXPECT_EQ(destroys, c.expected);
        eng().RunDeferredDestroys();
        for (size_t i = 0; i < objects.size(); ++i) EXPECT_TRUE(objects[i].expired()) << c.objects[i];
        for (const auto& r : components) EXPECT_FALSE(r);
    }
}

// The components of a type below an object: its own in their order, then each child's, down the tree; those of
// inactive objects only when asked for.
TEST_F(SceneModelTest, ComponentsInChildrenComeInTheOrderOfAWalkDownTheTree) {
    struct Case {
        const char* name;
        bool includeInactive;
        std::vector<std::string> expected;
    };
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* a1 = GameObject::Create("a1", a);
    auto* b = GameObject::Create("b", root);
    auto* b1 = GameObject::Create("b1", b);
    std::map<Component*, std::string> names;
    auto add = [&](GameObject* o, const std::string& id) { names[o->AddComponent<Probe>(id)] = id; };
    add(root, "root.0");
    add(root, "root.1");
    a->AddComponent<DestroysAlong>();
    add(a, "a.0");
    add(a1, "a1.0");
    add(a1, "a1.1");
    add(a1, "a1.2");
    add(a1, "a1.3");  // past the components kept in place
    add(b1, "b1.0");
    b->SetActive(false);
    const std::vector<Case> cases = {
        {"active only", false, {"root.0", "root.1", "a.0", "a1.0", "a1.1", "a1.2", "a1.3"}},
        {"inactive too", true, {"root.0", "root.1", "a.0", "a1.0", "a1.1", "a1.2", "a1.3", "b1.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> found;
        for (auto* p : root->GetComponentsInChildren<Probe>(c.includeInactive)) found.push_back(names.at(p));
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(b->GetComponentsInChildren<Probe>(c.includeInactive).size(), c.includeInactive ? 1u : 0u);
        EXPECT_EQ(root->GetComponentsInChildren<DestroysAlong>(c.includeInactive).size(), 1u);
    }
}
