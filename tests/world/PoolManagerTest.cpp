/*
 * Checks how the pool hands out, resets, parks and forgets instances. GetInstance builds an
 * instance from a template or takes a parked one, RecycleInstance parks it under a hidden root,
 * and Purge destroys the instances together with their pools. Small components on the instances
 * append to one shared list from ResetInstance and PostReset, so a test can compare the exact
 * order of calls at a hand-out. PoolManager is one shared instance, so the fixture purges it
 * before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/EngineFixture.h"
#include "world/PoolManager.h"

using namespace game;

namespace {

// Records the reset calls of an instance.
class Probe : public engine::Component, public IResetable {
public:
    // Not owned, and null until the template sets it right after AddComponent; calls made before
    // that leave no record.
    std::vector<std::string>* calls = nullptr;
    void ResetInstance() override {
        if (calls) calls->push_back(gameObject().name() + ".reset");
    }
    void PostReset() override {
        if (calls) calls->push_back(gameObject().name() + ".post");
    }
};

// Resettable parts with and without a PostReset of their own, for the table below.
class ResetOnly : public engine::Component, public IResetable {
public:
    std::vector<std::string>* calls = nullptr;
    void ResetInstance() override {
        if (calls) calls->push_back(gameObject().name() + ".reset");
    }
};
class ResetAndPost : public ResetOnly {
public:
    void PostReset() override {
        if (calls) calls->push_back(gameObject().name() + ".post");
    }
};
class InheritsPost : public ResetAndPost {};  // the hook comes from its base class
class PrivatePost : public ResetOnly {
    void PostReset() override {  // not public: still an override
        if (calls) calls->push_back(gameObject().name() + ".post");
    }
};
class OnlyPost : public engine::Component, public IResetable {  // an empty reset, a PostReset
public:
    std::vector<std::string>* calls = nullptr;
    void ResetInstance() override {}
    void PostReset() override {
        if (calls) calls->push_back(gameObject().name() + ".post");
    }
};

class PoolTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene("pools");
        PoolManager::instance().Purge();
        // Builds a root with one child, each with a Probe. The counter goes into the name, so the
        // first instance is thing1, and a reused one keeps the name it was built with.
        tmpl = std::make_shared<PoolTemplate>("thing", [this](engine::GameObject* parent) {
            auto* root = engine::GameObject::Create("thing" + std::to_string(++made), parent);
            root->AddComponent<Probe>()->calls = &calls;
            auto* child = engine::GameObject::Create("child", root);
            child->AddComponent<Probe>()->calls = &calls;
            return root;
        });
    }
    std::shared_ptr<PoolTemplate> tmpl;
    std::vector<std::string> calls;
    int made = 0;
};

TEST_F(PoolTest, ANewInstanceIsResetBeforeItIsHandedOut) {
    bool instantiated = false;
    auto* a = PoolManager::instance().GetInstance(tmpl, &instantiated);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(instantiated);
    // Root and child are both reset before either hears PostReset, so in PostReset a part can
    // count on the others being reset.
    EXPECT_EQ(calls, (std::vector<std::string>{"thing1.reset", "child.reset", "thing1.post", "child.post"}));
    PoolManager::instance().RecycleInstance(a);
    calls.clear();
    auto* again = PoolManager::instance().GetInstance(tmpl, &instantiated);
    EXPECT_EQ(again, a);
    EXPECT_FALSE(instantiated);
    // Two resets and two PostResets again: a reused instance gets the same treatment as a new one.
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_TRUE(again->activeInHierarchy());
    // While parked it sat under the hidden root; handed out without a parent, it must have left
    // it.
    EXPECT_EQ(again->parent(), nullptr);
}

TEST_F(PoolTest, RecycledInstancesAreParkedAndHandedOutLastFirst) {
    auto& pools = PoolManager::instance();
    auto* a = pools.GetInstance(tmpl);
    auto* b = pools.GetInstance(tmpl);
    pools.RecycleInstance(a);
    pools.RecycleInstance(b);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(a->parent(), pools.hiddenRoot());
    EXPECT_EQ(pools.GetInstance(tmpl), b);
    EXPECT_EQ(pools.GetInstance(tmpl), a);
    // Instances in use still count. With false, GetPool does not make a pool: after a Purge it
    // gives null.
    EXPECT_EQ(pools.GetPool(tmpl, false)->instances(), 2);
}

TEST_F(PoolTest, ADoubleRecycleIsLoggedOnceAndParksOnce) {
    auto& pools = PoolManager::instance();
    auto* a = pools.GetInstance(tmpl);
    engine::LogCapture log;
    pools.RecycleInstance(a);
    pools.RecycleInstance(a);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Try to recycle an already recycled object."));
    // Parked twice, the same object could go to two callers.
    EXPECT_EQ(pools.GetPool(tmpl, false)->availableCount(), 1u);
    pools.RecycleInstance(nullptr);
}

TEST_F(PoolTest, PurgeDestroysEveryInstanceAndForgetsThePools) {
    auto& pools = PoolManager::instance();
    engine::Ref<engine::GameObject> inUse(pools.GetInstance(tmpl));
    engine::Ref<engine::GameObject> parked(pools.GetInstance(tmpl));
    pools.RecycleInstance(parked.get());
    pools.Purge();
    // An instance still in use goes too, and at once: no frame runs between Purge and these
    // checks.
    EXPECT_FALSE(inUse);
    EXPECT_FALSE(parked);
    EXPECT_EQ(pools.GetPool(tmpl, false), nullptr);
    bool instantiated = false;
    EXPECT_NE(pools.GetInstance(tmpl, &instantiated), nullptr);
    EXPECT_TRUE(instantiated);
}

TEST_F(PoolTest, AnInstanceFromNoPoolIsDestroyedAndADestroyedParkedOneIsSkipped) {
    auto& pools = PoolManager::instance();
    engine::Ref<engine::GameObject> loose(engine::GameObject::Create("loose"));
    pools.RecycleInstance(loose.get());
    Step();
    EXPECT_FALSE(loose);
    auto* a = pools.GetInstance(tmpl);
    auto* b = pools.GetInstance(tmpl);
    pools.RecycleInstance(a);
    pools.RecycleInstance(b);
    // b was parked last and would be next, so the hand-out has to pass over it to reach a.
    engine::GameObject::DestroyImmediate(b);
    EXPECT_EQ(pools.GetInstance(tmpl), a);
}

TEST_F(PoolTest, InstancesDestroyedInsteadOfRecycledAreForgotten) {
    auto& pools = PoolManager::instance();
    engine::Ref<engine::GameObject> kept(pools.GetInstance(tmpl));
    engine::Ref<engine::GameObject> parked(pools.GetInstance(tmpl));
    pools.RecycleInstance(parked.get());
    engine::GameObject::DestroyImmediate(parked.get());
    // Nothing usable is parked now, so each round builds a new instance and destroys it while it
    // is in use.
    for (int i = 0; i < 500; ++i) engine::GameObject::DestroyImmediate(pools.GetInstance(tmpl));
    Step();
    ObjectPool* pool = pools.GetPool(tmpl, false);
    // 502 instances were made: kept, parked and the 500 of the loop. The limit of 50 leaves room
    // for records dropped late, but not for keeping them all.
    EXPECT_LT(pool->instances(), 50) << "the records do not grow with every instance ever made";
    auto* reused = pools.GetInstance(tmpl);
    pools.RecycleInstance(reused);
    EXPECT_EQ(pools.GetInstance(tmpl), reused) << "a recycled instance is still handed out again";
    pools.Purge();
    EXPECT_FALSE(kept) << "an instance in use is still known to the pool";
}

TEST_F(PoolTest, EveryPartWithAPostResetIsToldOnceAtEachHandOutAndTheOthersAreNot) {
    struct Case {
        const char* name;
        bool hasPost;
        std::function<void(engine::GameObject*, std::vector<std::string>*)> add;
    };
    // Parts with and without the hook alternate at first, so a PostReset sent to a neighbour would
    // show in the list.
    const std::vector<Case> cases = {
        {"own", true, [](engine::GameObject* o, auto* c) { o->AddComponent<ResetAndPost>()->calls = c; }},
        {"none", false, [](engine::GameObject* o, auto* c) { o->AddComponent<ResetOnly>()->calls = c; }},
        {"inherited", true, [](engine::GameObject* o, auto* c) { o->AddComponent<InheritsPost>()->calls = c; }},
        {"none2", false, [](engine::GameObject* o, auto* c) { o->AddComponent<ResetOnly>()->calls = c; }},
        {"private", true, [](engine::GameObject* o, auto* c) { o->AddComponent<PrivatePost>()->calls = c; }},
        {"postonly", true, [](engine::GameObject* o, auto* c) { o->AddComponent<OnlyPost>()->calls = c; }},
    };
    // The table on one instance: the root holds the first case, each further one a child, one an inactive child.
    auto parts = std::make_shared<PoolTemplate>("parts", [&](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create(cases[0].name, parent);
        cases[0].add(root, &calls);
        for (size_t i = 1; i < cases.size(); ++i) {
            auto* o = engine::GameObject::Create(cases[i].name, root);
            cases[i].add(o, &calls);
            // Row none2 is the inactive child, and its reset stays in the expected list: being
            // inactive must not keep a part from being reset.
            if (i == 3) o->SetActive(false);
        }
        return root;
    });
    // Every reset first (OnlyPost records none), then the PostReset of those that have one, in the same order.
    auto expected = [&] {
        // Gives nine entries: five resets (own, none, inherited, none2, private), then four
        // PostResets (own, inherited, private, postonly).
        std::vector<std::string> want;
        for (auto& c : cases)
            if (std::string(c.name) != "postonly") want.push_back(std::string(c.name) + ".reset");
        for (auto& c : cases)
            if (c.hasPost) want.push_back(std::string(c.name) + ".post");
        return want;
    };
    auto& pools = PoolManager::instance();
    engine::GameObject* a = nullptr;
    // Use 0 builds the instance; uses 1 and 2 take it again and would show entries lost or doubled
    // from one hand-out to the next.
    for (int use = 0; use < 3; ++use) {
        calls.clear();
        bool instantiated = false;
        auto* got = pools.GetInstance(parts, &instantiated);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(instantiated, use == 0);
        if (use == 0) a = got;
        EXPECT_EQ(got, a);
        EXPECT_EQ(calls, expected()) << "hand-out " << use;
        pools.RecycleInstance(got);
    }
    // Parts made later under the instance join it, with or without the hook.
    auto* late = engine::GameObject::Create("late", a);
    late->AddComponent<ResetAndPost>()->calls = &calls;
    auto* lateNone = engine::GameObject::Create("latenone", a);
    lateNone->AddComponent<ResetOnly>()->calls = &calls;
    auto* marker = a->GetComponent<PooledObject>();
    ASSERT_NE(marker, nullptr);
    // The instance is parked at this point. The marker is told of each part after its component is
    // on, and the next hand-out must then include it.
    marker->PartsMade(*late);
    marker->PartsMade(*lateNone);
    for (int use = 0; use < 2; ++use) {
        calls.clear();
        ASSERT_EQ(pools.GetInstance(parts), a);
        // expected() starts with five resets, so position 5 is the gap between resets and
        // PostResets. The late parts come after the earlier ones in both halves.
        std::vector<std::string> want = expected();
        // The late parts: both reset, only the one with the hook told after.
        want.insert(want.begin() + 5, {"late.reset", "latenone.reset"});
        want.push_back("late.post");
        EXPECT_EQ(calls, want) << "hand-out after the late parts " << use;
        pools.RecycleInstance(a);
    }
}

TEST_F(PoolTest, ADelayedRecycleWaitsItsTime) {
    auto& pools = PoolManager::instance();
    auto* a = pools.GetInstance(tmpl);
    pools.RecycleInstance(a, 0.5f);
    // At 60 frames a second, 10 frames are about 0.17 s, short of the 0.5 s delay; with the next
    // 30 it is about 0.67 s, past it.
    Step(10);
    EXPECT_TRUE(a->activeInHierarchy());
    Step(30);
    EXPECT_FALSE(a->activeInHierarchy());
}

}  // namespace
