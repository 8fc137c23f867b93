#include <gtest/gtest.h>

#include "engine/Log.h"
#include "world/ObjectsFixture.h"
#include "world/TransitionManager.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class Rules : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene("rules");
        // A resource folder without tables: the manager starts empty and takes the rules of each test.
        eng().resources().SetRoot(m_dir.path());
        mgr = engine::GameObject::Create("Rules")->AddComponent<TransitionManager>();
    }
    testsupport::TempDir m_dir;
    TransitionManager* mgr = nullptr;
};

TEST_F(Rules, TheDepthOfTheExample) {
    mgr->AddTransitionText("1 -1 0 3 0 0 1\n3 2 0 4 0 0 1\n2 -1 0 4 0 0 1\n", "test");
    mgr->GenerateObjectDepth({1, 2});
    EXPECT_EQ(mgr->GetObjectDepth(1), 0);
    EXPECT_EQ(mgr->GetObjectDepth(2), 0);
    EXPECT_EQ(mgr->GetObjectDepth(3), 1);
    EXPECT_EQ(mgr->GetObjectDepth(4), 2);  // fixed by (3, 2) -> (0, 4), first under key 2
    EXPECT_EQ(mgr->GetObjectDepth(99), TransitionManager::kUnreachable);
}

TEST_F(Rules, DepthWaitsForBothIngredientsAndCountsSelfRules) {
    mgr->AddTransitionText("5 6 0 7 0 0 1\n1 -1 0 6 0 0 1\n8 8 0 9 0 0 1\n1 -1 0 8 0 0 1\n", "test");
    mgr->GenerateObjectDepth({1, 5});
    EXPECT_EQ(mgr->GetObjectDepth(6), 1);
    EXPECT_EQ(mgr->GetObjectDepth(7), 2);  // met under 5 first (6 unreachable), then again under 6
    EXPECT_EQ(mgr->GetObjectDepth(8), 1);
    EXPECT_EQ(mgr->GetObjectDepth(9), 2);  // (8, 8): one ingredient
}

TEST_F(Rules, SourceAndProductLookups) {
    mgr->AddTransitionText("5 -1 0 7 0 0 1\n5 10 5 11 1 0 1\n5 10 5 12 0 0 0\n-1 12 0 13 0 0 0\n13 -1 13 -1 0 0 0\n", "test");
    const TransitionData* bare = mgr->GetTransFromSource(5, -1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->newTarget, 7);
    EXPECT_TRUE(mgr->UseOnBareGroundExist(5));
    // The last-use rule is never a source answer, but is a product answer.
    EXPECT_EQ(mgr->GetTransFromSource(5, 10)->newTarget, 12);
    EXPECT_NE(mgr->GetTransFromProduct(5, 11), nullptr);
    EXPECT_EQ(mgr->GetTransFromProduct(0, 7)->oriActor, 5);
    EXPECT_EQ(mgr->GetTransFromProduct(0, 0), nullptr);
    EXPECT_NE(mgr->GetTransFromProduct(13, -1), nullptr);
    EXPECT_EQ(mgr->GetTransFromSource(-1, -1), nullptr);
    EXPECT_EQ(mgr->GetTransFromSource(77, 78), nullptr);
    // Hints: a rule that keeps the object is no way to make it; a rule of time that leaves no actor is.
    auto made12 = mgr->GetHintables(12, false);
    ASSERT_TRUE(made12);
    EXPECT_EQ(made12->size(), 0u);  // (5, 10) -> (5, 12) is not hintable
    auto made13 = mgr->GetHintables(13, false);
    ASSERT_TRUE(made13);
    EXPECT_EQ(made13->size(), 1u);
    EXPECT_FALSE(mgr->GetHintables(4242, true));
    EXPECT_EQ(mgr->GetHintables(5, true)->size(), 2u);
}

TEST_F(Rules, BareGroundThatLeavesNothingIsNoUse) {
    mgr->AddTransitionText("5 -1 0 0 0 0 1\n", "test");
    EXPECT_FALSE(mgr->UseOnBareGroundExist(5));
}

TEST_F(Rules, ABadLineEndsTheTableAndKeepsWhatCameBefore) {
    engine::LogCapture log;
    mgr->AddTransitionText("1 2 3 4 0 0 1\n\n1  2 3 4 0 0 1\n5 6 7 8 0 0 1 extra tokens\n", "test");
    EXPECT_EQ(mgr->ruleCount(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FormatException"));
    mgr->AddTransitionText("5 6 7 8 0 0 1 extra tokens\n9 10 11 12 0 0 1\r\n", "test2");
    EXPECT_EQ(mgr->ruleCount(), 3u);
    mgr->AddTransitionText(" 9 10 11 12 0 0 1\n", "test3");  // a leading blank is an empty number
    EXPECT_EQ(mgr->ruleCount(), 3u);
}

class DataSetRules : public ObjectsScene {};

TEST_F(DataSetRules, TheTablesOfTheDataSetLoadAndTheDepthFollows) {
    ASSERT_EQ(TransitionManager::singleton(), transitions);
    EXPECT_GT(transitions->ruleCount(), 20u);
    Step(2);
    ASSERT_TRUE(transitions->depthGenerated());
    EXPECT_EQ(transitions->GetObjectDepth(33), 0);   // stone: natural
    EXPECT_EQ(transitions->GetObjectDepth(34), 1);   // stone on big rock
    EXPECT_EQ(transitions->GetObjectDepth(292), 4);  // sharp stone on reeds -> harvested tule -> bundle -> basket
    // A rule only in "Extra/Transitions" is found; the main table wins where both have a rule.
    const TransitionData* cut = transitions->GetTransFromSource(640, 30);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->newTarget, 700);
    EXPECT_EQ(transitions->GetTransFromSource(0, 805)->newTarget, 0);
    // Bare-ground rules of the data set.
    EXPECT_TRUE(transitions->UseOnBareGroundExist(336));
    EXPECT_FALSE(transitions->UseOnBareGroundExist(2143));
}

TEST_F(DataSetRules, OnlyOneManagerIsLive) {
    auto* second = engine::GameObject::Create("Second")->AddComponent<TransitionManager>();
    EXPECT_EQ(TransitionManager::singleton(), transitions);
    EXPECT_EQ(second->ruleCount(), 0u);
}

}  // namespace
