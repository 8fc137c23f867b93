/*
 * Checks the singleton templates, the flag shared between threads and the game event manager
 * against a running test engine. Components reach a singleton class either by being placed on an
 * object, which runs the class's awake rule, or through Instance(), which may make one;
 * singleton() just looks. What a class remembers belongs to its own template instantiation and can
 * outlive the object, so the tests that destroy or duplicate an instance under the default rule
 * each use a separate empty class. The flag tests need no engine and run without the fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/GameEventManager.h"
#include "core/Singleton.h"
#include "core/SyncedBool.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

// Each class gets its own Singleton<T> and so its own static state. The mark left when
// DestroyedOnce loses its object, for example, can't turn Instance() of another class into null.
class MadeOnDemand : public Singleton<MadeOnDemand> {};
class PlacedTwice : public Singleton<PlacedTwice> {};
class DestroyedOnce : public Singleton<DestroyedOnce> {};
class MadeAgainAfterReset : public Singleton<MadeAgainAfterReset> {};

// One component per Awake rule; each counts the Awake work it did as the instance.
template <SingletonRule R>
class Registered : public Singleton<Registered<R>, R> {
public:
    // Together the two counters show which hook the awake rule called: 1 and 0 for the instance, 0
    // and 1 for a later FirstStays component.
    int awakeWork = 0;
    int besideWork = 0;

private:
    void AwakeInstance() override { ++awakeWork; }
    void AwakeBesideInstance() override { ++besideWork; }
};
using FirstStays = Registered<SingletonRule::FirstAwake>;
using FirstKept = Registered<SingletonRule::FirstAwakeKept>;
using LatestWins = Registered<SingletonRule::LatestAwake>;

using SingletonTest = testsupport::EngineTest;

TEST_F(SingletonTest, MakesOnePersistentObjectNamedAfterTheType) {
    NewScene();
    auto* a = MadeOnDemand::Instance();
    ASSERT_NE(a, nullptr);
    // The expected name carries the namespace qualifier, so moving the class out of the unnamed
    // namespace changes this string.
    EXPECT_EQ(a->gameObject().name(), "(anonymous namespace)::MadeOnDemand");
    EXPECT_EQ(a->gameObject().scene(), &eng().scenes().persistentScene());
    EXPECT_EQ(MadeOnDemand::Instance(), a);
    NewScene("next");
    EXPECT_EQ(MadeOnDemand::Instance(), a) << "survives scene loads";
}

TEST_F(SingletonTest, TwoPlacedInstancesLogAnErrorAndTheFirstIsKept) {
    NewScene();
    auto* first = engine::GameObject::Create("one")->AddComponent<PlacedTwice>();
    engine::GameObject::Create("two")->AddComponent<PlacedTwice>();
    // The capture starts after both components are placed, so the error it must hold comes from
    // the Instance() call and not from adding the second one.
    engine::LogCapture log;
    EXPECT_EQ(PlacedTwice::Instance(), first);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "[Singleton] Something went really wrong  - there should never be more than 1 "
                             "singleton! Reopening the scene might fix it."));
    EXPECT_EQ(eng().FindObjectsOfType<PlacedTwice>(true).size(), 2u) << "no new one is made";
}

TEST_F(SingletonTest, AfterItsObjectIsDestroyedAnswersNoneForever) {
    NewScene();
    auto* s = DestroyedOnce::Instance();
    // Destroying at once, not deferred to a frame, means the instance is already gone when
    // Instance() is asked below.
    engine::GameObject::DestroyImmediate(&s->gameObject());
    engine::LogCapture log;
    EXPECT_EQ(DestroyedOnce::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Singleton] Instance '(anonymous namespace)::DestroyedOnce' "
                                                        "already destroyed on application quit. Won't create again "
                                                        "- returning null."));
    // A live component placed afterwards doesn't bring the class back: Instance() still answers
    // null although there is one to find.
    engine::GameObject::Create("late")->AddComponent<DestroyedOnce>();
    EXPECT_EQ(DestroyedOnce::Instance(), nullptr);
}

TEST_F(SingletonTest, AResetLetsTheNextEngineMakeItAgain) {
    NewScene();
    engine::GameObject::DestroyImmediate(&MadeAgainAfterReset::Instance()->gameObject());
    ASSERT_TRUE(MadeAgainAfterReset::applicationIsQuitting());
    // Clears the mark that the destroyed instance left behind; without this call Instance() would
    // answer null, as in the test above.
    ResetSingletons();
    EXPECT_FALSE(MadeAgainAfterReset::applicationIsQuitting());
    engine::LogCapture log;
    auto* again = MadeAgainAfterReset::Instance();
    ASSERT_NE(again, nullptr);
    // A stale pointer to the first instance would pass the null check, so the component is also
    // asked whether it was destroyed.
    EXPECT_FALSE(again->destroyed());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SingletonTest, TheLookupNeverMakesOne) {
    NewScene();
    EXPECT_EQ(MadeOnDemand::singleton(), nullptr);
    EXPECT_EQ(FirstStays::singleton(), nullptr);
    EXPECT_EQ(FirstKept::singleton(), nullptr);
    EXPECT_EQ(LatestWins::singleton(), nullptr);
    // The null answers alone would not show that singleton() made an object on the side, so the
    // engine is searched as well.
    EXPECT_TRUE(eng().FindObjectsOfType<FirstKept>(true).empty());
    EXPECT_TRUE(eng().FindObjectsOfType<MadeOnDemand>(true).empty());
}

TEST_F(SingletonTest, AwakeRulesChooseTheInstance) {
    NewScene();
    // first awake stays the instance; a later one stays on its object without doing the instance's work
    auto* first = engine::GameObject::Create("a")->AddComponent<FirstStays>();
    auto* second = engine::GameObject::Create("b")->AddComponent<FirstStays>();
    EXPECT_EQ(FirstStays::singleton(), first);
    EXPECT_TRUE(first->isInstance());
    EXPECT_FALSE(second->isInstance());
    EXPECT_EQ(first->awakeWork, 1);
    EXPECT_EQ(second->awakeWork, 0);
    EXPECT_EQ(second->besideWork, 1);
    EXPECT_FALSE(second->destroyed());
    // The survivor had its chance when it awoke; losing the instance doesn't promote it, so the
    // lookup goes back to null.
    engine::GameObject::DestroyImmediate(&first->gameObject());
    EXPECT_EQ(FirstStays::singleton(), nullptr) << "the later one does not take the place";

    // first awake is kept across scene loads; a later one destroys its own object
    auto* kept = engine::GameObject::Create("c")->AddComponent<FirstKept>();
    // This pointer is stale once the Step below has run, so it is not read again, just cast to
    // void.
    auto* duplicate = engine::GameObject::Create("d")->AddComponent<FirstKept>();
    Step();
    EXPECT_EQ(FirstKept::singleton(), kept);
    // Being kept means moving: the object was created in the current scene and is now in the
    // persistent one, which is why the scene load further down leaves it alone.
    EXPECT_EQ(kept->gameObject().scene(), &eng().scenes().persistentScene());
    EXPECT_EQ(eng().FindObjectsOfType<FirstKept>(true).size(), 1u) << "the duplicate went with its object";
    (void)duplicate;
    NewScene("next");
    EXPECT_EQ(FirstKept::singleton(), kept);
    EXPECT_EQ(kept->awakeWork, 1);

    // the latest awake is the instance
    auto* early = engine::GameObject::Create("e")->AddComponent<LatestWins>();
    auto* late = engine::GameObject::Create("f")->AddComponent<LatestWins>();
    EXPECT_EQ(LatestWins::singleton(), late);
    EXPECT_FALSE(early->isInstance());
}

TEST_F(SingletonTest, AwakeRulesMakeOnDemandOnAPersistentObjectNamedAfterTheClass) {
    NewScene();
    auto* made = FirstKept::Instance();
    ASSERT_NE(made, nullptr);
    // The 2 is the numeric value of FirstAwakeKept, so reordering SingletonRule changes this name.
    // Unlike the default rule's object name, the class's namespace is not part of it.
    EXPECT_EQ(made->gameObject().name(), "Registered<(game::SingletonRule)2>");
    EXPECT_EQ(made->gameObject().scene(), &eng().scenes().persistentScene());
    // An instance made on demand passes through the same awake hook as a placed one, and once
    // only.
    EXPECT_EQ(made->awakeWork, 1);
    EXPECT_EQ(FirstKept::Instance(), made);
    FirstKept::CreateIfNotExist();
    EXPECT_EQ(eng().FindObjectsOfType<FirstKept>(true).size(), 1u);
    engine::GameObject::DestroyImmediate(&made->gameObject());
    EXPECT_FALSE(FirstKept::applicationIsQuitting()) << "only the found-or-made rule stops for good";
    auto* again = FirstKept::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, made);
}

TEST(SyncedBoolTest, AssignAndCopies) {
    SyncedBool f = SyncedBool::False();
    EXPECT_FALSE(f);
    f.Assign(true);
    // Assigning the value the flag already holds is allowed and leaves it set.
    f.Assign(true);
    EXPECT_TRUE(f);
    SyncedBool copy = f;
    f.Assign(false);
    EXPECT_FALSE(f);
    EXPECT_TRUE(copy) << "a copy is an independent flag";
}

TEST(SyncedBoolTest, HandsDataFromAWorkerThread) {
    // The wait below relies on a new flag starting as false; otherwise the main thread could read
    // data before the worker wrote it.
    SyncedBool done;
    int data = 0;
    std::thread worker([&] {
        // The plain int must be written before the flag is set. Whoever sees the flag true then
        // also sees 42; with the two lines swapped the reader could still find 0.
        data = 42;
        done.Assign(true);
    });
    while (!done) std::this_thread::yield();
    // Checked before join(), because joining would itself make the worker's write visible and hide
    // a flag that doesn't order memory.
    EXPECT_EQ(data, 42);
    worker.join();
}

TEST_F(SingletonTest, GameEventManagerFirstLiveOneWinsAndStartRaisesTheProcessEvent) {
    NewScene();
    auto* first = engine::GameObject::Create("events")->AddComponent<GameEventManager>();
    engine::GameObject::Create("events2")->AddComponent<GameEventManager>();
    EXPECT_EQ(GameEventManager::singleton(), first);
    GameEventManager* seen = nullptr;
    // Starts as a different game type from the one raised below, so the later comparison holds
    // only if the handler ran.
    EGameType type = EGameType::LocalTutorial;
    // The subscription is kept in a variable because dropping it would end the listening before
    // StartInstance raises the event.
    auto sub = GameEventManager::instanceStartEvent().Subscribe([&](GameEventManager& m, EGameType t) {
        seen = &m;
        type = t;
    });
    first->StartInstance(EGameType::OnlineGame);
    EXPECT_EQ(seen, first);
    EXPECT_EQ(type, EGameType::OnlineGame);
    NewScene("next");
    EXPECT_EQ(GameEventManager::singleton(), nullptr) << "the manager of an unloaded scene no longer counts";
}

}  // namespace
