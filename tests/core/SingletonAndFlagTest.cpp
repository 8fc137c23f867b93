#include <gtest/gtest.h>

#include <thread>

#include "core/GameEventManager.h"
#include "core/Singleton.h"
#include "core/SyncedBool.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

class MadeOnDemand : public Singleton<MadeOnDemand> {};
class PlacedTwice : public Singleton<PlacedTwice> {};
class DestroyedOnce : public Singleton<DestroyedOnce> {};

using SingletonTest = testsupport::EngineTest;

TEST_F(SingletonTest, MakesOnePersistentObjectNamedAfterTheType) {
    NewScene();
    auto* a = MadeOnDemand::Instance();
    ASSERT_NE(a, nullptr);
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
    engine::GameObject::DestroyImmediate(&s->gameObject());
    engine::LogCapture log;
    EXPECT_EQ(DestroyedOnce::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Singleton] Instance '(anonymous namespace)::DestroyedOnce' "
                                                        "already destroyed on application quit. Won't create again "
                                                        "- returning null."));
    engine::GameObject::Create("late")->AddComponent<DestroyedOnce>();
    EXPECT_EQ(DestroyedOnce::Instance(), nullptr);
}

TEST(SyncedBoolTest, AssignAndCopies) {
    SyncedBool f = SyncedBool::False();
    EXPECT_FALSE(f);
    f.Assign(true);
    f.Assign(true);
    EXPECT_TRUE(f);
    SyncedBool copy = f;
    f.Assign(false);
    EXPECT_FALSE(f);
    EXPECT_TRUE(copy) << "a copy is an independent flag";
}

TEST(SyncedBoolTest, HandsDataFromAWorkerThread) {
    SyncedBool done;
    int data = 0;
    std::thread worker([&] {
        data = 42;
        done.Assign(true);
    });
    while (!done) std::this_thread::yield();
    EXPECT_EQ(data, 42);
    worker.join();
}

TEST_F(SingletonTest, GameEventManagerFirstLiveOneWinsAndStartRaisesTheProcessEvent) {
    NewScene();
    auto* first = engine::GameObject::Create("events")->AddComponent<GameEventManager>();
    engine::GameObject::Create("events2")->AddComponent<GameEventManager>();
    EXPECT_EQ(GameEventManager::singleton(), first);
    GameEventManager* seen = nullptr;
    EGameType type = EGameType::LocalTutorial;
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
