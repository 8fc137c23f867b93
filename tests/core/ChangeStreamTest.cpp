/*
 * Checks when and in what order change records reach the stream they are committed to. A record
 * applies inside Commit if it is ready and nothing waits before it; otherwise it queues, and the
 * PreUpdateManager's event drains the queue from the front once a frame. The records here write
 * their names into a list as they apply, so the tests compare order by comparing names. Step runs
 * frames but does not move FrameCounter, which the tests tick by hand to release frame-bound
 * records. The manager has to exist before a stream is enabled, because that is when the stream
 * looks for it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ChangeStream.h"
#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

class Target;

// A record whose readiness and failure the test decides.
class Probe : public DeferrableChange<Target> {
public:
    Probe(std::string name, bool ready, bool fails = false) : name(std::move(name)), ready(ready), fails(fails) {}
    void Execute(Target& target) override;
    // Only calls with first set are counted, so the counter tells how often Commit asked and
    // leaves out later questions from the drain.
    bool IsReady(Target&, bool first) override {
        firstCalls += first ? 1 : 0;
        return ready;
    }
    std::string name;
    bool ready;
    bool fails;
    int firstCalls = 0;
};

class FrameProbe : public FrameChange<Target> {
public:
    explicit FrameProbe(std::string name) : name(std::move(name)) {}
    void Execute(Target& target) override;
    // The record's own rule always agrees, so any delay seen in a test comes from FrameChange; the
    // counter shows whether this rule was reached at all.
    bool IsReadyInFrame(Target&, bool first) override {
        ++frameCalls;
        return true;
    }
    std::string name;
    int frameCalls = 0;
};

// A record type the target has no overload for.
class Unhandled : public DeferrableChange<Target> {
public:
    void Execute(Target& target) override;
    bool IsReady(Target&, bool) override { return true; }
};

// The stream under test. The using declaration keeps the base's Execute overloads visible, which
// the overloads declared here would otherwise hide.
class Target : public ChangeStream<Target> {
public:
    using ChangeStream<Target>::Execute;
    void Execute(Probe& p) {
        // Throws before the name is added, so a failed record leaves no trace in applied.
        if (p.fails) throw std::runtime_error("probe failed: " + p.name);
        applied.push_back(p.name);
    }
    void Execute(FrameProbe& p) { applied.push_back(p.name); }
    std::vector<std::string> applied;
};

// These bodies stand after Target because they need the complete class. Each passes itself with
// its concrete type, which lets overload resolution pick the target's handler for that type.
void Probe::Execute(Target& t) { t.Execute(*this); }
void FrameProbe::Execute(Target& t) { t.Execute(*this); }
// Goes to the base's Execute, which raises NotImplementedChange for a record type without a
// handler.
void Unhandled::Execute(Target& t) { static_cast<ChangeStream<Target>&>(t).Execute(*this); }

class ChangeStreamTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The counter is shared by all tests, so it is reset before any record is committed. The
        // manager is then created before the target, which subscribes to it when enabled.
        FrameCounter::Reset();
        NewScene();
        manager = engine::GameObject::Create("PreUpdate")->AddComponent<PreUpdateManager>();
        target = engine::GameObject::Create("Target")->AddComponent<Target>();
    }
    PreUpdateManager* manager = nullptr;
    Target* target = nullptr;
};

TEST_F(ChangeStreamTest, CommitNumbersAndAppliesReadyRecordsAtOnceOnlyWhenNothingWaits) {
    EXPECT_EQ(target->latestCommitId(), 0);
    auto a = std::make_shared<Probe>("a", true);
    target->Commit(a);
    EXPECT_EQ(a->commitId, 1);
    EXPECT_EQ(a->firstCalls, 1);
    EXPECT_EQ(target->applied, (std::vector<std::string>{"a"}));

    // b takes id 2 and waits; c takes id 3 and, though ready, must queue behind it. The pending id
    // is therefore that of the front record, 2, while the latest id is already 3.
    auto b = std::make_shared<Probe>("b", false);
    auto c = std::make_shared<Probe>("c", true);
    target->Commit(b);
    target->Commit(c);
    EXPECT_EQ(c->firstCalls, 1) << "readiness is asked even when the record will queue";
    EXPECT_EQ(target->applied.size(), 1u) << "a ready record waits behind one that is not";
    ASSERT_TRUE(target->hasPendingCommit());
    EXPECT_EQ(target->pendingCommitId(), 2);
    EXPECT_EQ(target->latestCommitId(), 3);

    // b is still not ready and blocks the whole queue, c included. Once it is ready, a single
    // frame drains both.
    Step();
    EXPECT_EQ(target->applied.size(), 1u);
    b->ready = true;
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(target->hasPendingCommit());
}

TEST_F(ChangeStreamTest, FrameBoundRecordsApplyOnlyAfterTheTickMoves) {
    auto r = std::make_shared<FrameProbe>("tile");
    target->Commit(r);
    // Three frames pass without a tick, so the record still belongs to the tick it was committed
    // in.
    Step(3);
    EXPECT_TRUE(target->applied.empty());
    EXPECT_EQ(r->frameCalls, 0) << "the record's own rule is not asked while the tick is unchanged";
    // Ticks only make the record ready; it takes the drain in the next Step to apply it.
    FrameCounter::Tick();
    FrameCounter::Tick();
    EXPECT_TRUE(target->applied.empty()) << "nothing applies outside the drain";
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"tile"}));
}

TEST_F(ChangeStreamTest, AlwaysReadyRecordDoesNotOvertakeFrameBoundOnes) {
    target->Commit(std::make_shared<FrameProbe>("tile1"));
    target->Commit(std::make_shared<FrameProbe>("tile2"));
    // This record would apply at once on an empty queue, but the two tiles are waiting. A single
    // tick then releases all three in one drain, in the order of their commits.
    target->Commit(std::make_shared<Probe>("chunk", true));
    Step();
    EXPECT_TRUE(target->applied.empty());
    FrameCounter::Tick();
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"tile1", "tile2", "chunk"}));
}

TEST_F(ChangeStreamTest, FailingRecordIsLostEndsItsStreamsDrainButNotTheOtherListeners) {
    engine::LogCapture log;
    int laterListener = 0;
    auto sub = manager->preUpdateEvent().Subscribe([&] { ++laterListener; });

    // The record that is not ready forces the next two to queue, so the failure happens in the
    // drain and is logged there instead of being thrown out of Commit.
    auto hold = std::make_shared<Probe>("hold", false);
    target->Commit(hold);
    target->Commit(std::make_shared<Probe>("bad", true, true));
    target->Commit(std::make_shared<Probe>("after", true));
    hold->ready = true;

    Step();
    // The drain applies "hold", takes "bad" off the queue and stops at its exception, which leaves
    // "after" as the single waiting record for the next frame.
    EXPECT_EQ(target->applied, (std::vector<std::string>{"hold"}));
    EXPECT_EQ(target->pendingCount(), 1u) << "the failed record is gone, the one behind it waits";
    EXPECT_EQ(laterListener, 1) << "listeners after the failing stream still run";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "probe failed: bad"));
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"hold", "after"}));
}

TEST_F(ChangeStreamTest, ALongQueueDrainedInPiecesWhileRecordsComeKeepsItsOrder) {
    std::vector<std::shared_ptr<Probe>> probes;
    auto commit = [&](int n) {
        for (int i = 0; i < n; ++i) {
            probes.push_back(std::make_shared<Probe>("r" + std::to_string(probes.size()), false));
            target->Commit(probes.back());
        }
    };
    // Names follow the order of commits, so the first n names are what a correct drain has applied
    // after n records.
    auto firstNames = [&](size_t n) {
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i) names.push_back(probes[i]->name);
        return names;
    };
    // Records committed, how many of the first are then ready, and after the drain how many applied and wait.
    struct Piece {
        int committed;
        size_t readyUpTo, applied, waiting;
    };
    // The counts add up over the pieces: the second brings the commits to 45, of which 33 are
    // applied and 12 wait; the fourth brings them to 75, with 60 applied and 15 waiting. The
    // growing and shrinking queue has to keep its order throughout.
    const Piece pieces[] = {{40, 10, 10, 30}, {5, 33, 33, 12}, {0, 34, 34, 11}, {30, 60, 60, 15}, {0, 75, 75, 0}};
    for (const Piece& piece : pieces) {
        commit(piece.committed);
        for (size_t i = 0; i < piece.readyUpTo; ++i) probes[i]->ready = true;
        Step();
        EXPECT_EQ(target->applied, firstNames(piece.applied));
        EXPECT_EQ(target->pendingCount(), piece.waiting);
        // Ids start at 1, so after 10 applied records the front one has id 11; an empty queue
        // reports 0.
        EXPECT_EQ(target->pendingCommitId(), piece.waiting ? static_cast<int>(piece.applied) + 1 : 0);
    }
    // Nothing waits: a ready record applies at once, and one that is not waits alone.
    target->Commit(std::make_shared<Probe>("now", true));
    EXPECT_EQ(target->applied.back(), "now");
    target->Commit(std::make_shared<Probe>("later", false));
    EXPECT_EQ(target->pendingCount(), 1u);
    // The pieces used ids 1 to 75 and "now" took 76, although it never queued.
    EXPECT_EQ(target->pendingCommitId(), 77);
}

// A record whose readiness when committed and when drained the test decides, and that may commit to other
// streams as it applies.
class Relay : public DeferrableChange<Target> {
public:
    Relay(std::string name, bool readyAtOnce, std::function<void()> then = {})
        : name(std::move(name)), readyAtOnce(readyAtOnce), then(std::move(then)) {}
    void Execute(Target& target) override;
    // Commit's question is answered by readyAtOnce and the drain's by ready. As ready starts out
    // true, a record that is not ready at once applies in the next drain.
    bool IsReady(Target&, bool first) override { return first ? readyAtOnce : ready; }
    std::string name;
    bool readyAtOnce;
    bool ready = true;
    std::function<void()> then;
};
void Relay::Execute(Target& t) {
    // The name is recorded before the follow-up runs, so records committed by the follow-up come
    // after this one.
    t.applied.push_back(name);
    if (then) then();
}

// Streams with empty queues rest: whatever order they queue records in, they drain in the order they were
// enabled, a stream given a record during the drain by one before it drains it in the same frame, one behind
// it from the next frame, and a stream enabled again with records queued drains them.
TEST_F(ChangeStreamTest, StreamsWithEmptyQueuesDrainInTheOrderTheyWereEnabled) {
    // One list shared by all three streams, because the applied list of a single target cannot
    // show how the streams interleave.
    std::vector<std::string> order;
    std::vector<Target*> streams;
    for (int i = 0; i < 3; ++i)
        streams.push_back(engine::GameObject::Create("Stream" + std::to_string(i))->AddComponent<Target>());
    Step();
    auto commit = [&](int to, const std::string& name, bool readyAtOnce, std::function<void()> then = {}) {
        // The name and the follow-up are captured by value, since the record can outlive this call
        // while it is queued.
        auto r = std::make_shared<Relay>(name, readyAtOnce, [&order, name, then] {
            order.push_back(name);
            if (then) then();
        });
        streams[to]->Commit(r);
        return r;
    };
    // Stream 2 gets its record first, yet stream 0 was enabled earlier and so drains earlier.
    commit(2, "late first", false);
    commit(0, "early second", false);
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"early second", "late first"}));
    order.clear();
    Step(3);
    EXPECT_TRUE(order.empty());
    // While stream 1 drains, stream 2 still has its turn ahead in this frame, but the turn of
    // stream 0 has passed, so its record waits for the next Step.
    commit(1, "middle", false, [&] {
        commit(2, "given ahead", false);
        commit(0, "given behind", false);
    });
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"middle", "given ahead"}));
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"middle", "given ahead", "given behind"}));
    order.clear();
    auto waits = commit(1, "waits", false);
    // Cleared after the commit, which is early enough because this field is read only by the
    // drain.
    waits->ready = false;
    Step(2);
    EXPECT_TRUE(order.empty());
    waits->ready = true;
    streams[1]->SetEnabled(false);
    // Ready at once, but it still queues because "waits" is in front of it.
    commit(1, "queued while off", true);
    Step();
    EXPECT_TRUE(order.empty()) << "a stream that is off is not drained";
    streams[1]->SetEnabled(true);
    EXPECT_TRUE(streams[1]->subscribedToPreUpdate());
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"waits", "queued while off"}));
    order.clear();
    // The queue is empty again, so the record applies inside Commit and no Step is needed.
    commit(1, "at once", true);
    EXPECT_EQ(order, (std::vector<std::string>{"at once"}));
    EXPECT_TRUE(streams[1]->subscribedToPreUpdate());
}

// Neither probe is ever ready, yet both are handed out with ids 1 and 2. The call that finds the
// queue empty returns false and clears the output pointer.
TEST_F(ChangeStreamTest, TryDequeueHandsOutQueuedRecordsInOrderWithoutAskingReadiness) {
    target->Commit(std::make_shared<Probe>("p1", false));
    target->Commit(std::make_shared<Probe>("p2", false));
    std::shared_ptr<DeferrableChange<Target>> out;
    std::vector<int> ids;
    while (target->TryDequeuePendingCommit(out)) ids.push_back(out->commitId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    EXPECT_FALSE(out);
}

TEST_F(ChangeStreamTest, RecordWithoutOverloadRaisesNotImplemented) {
    // The record is ready and nothing waits, so it is applied inside Commit and the exception
    // reaches the caller; nothing may stay queued after it.
    EXPECT_THROW(target->Commit(std::make_shared<Unhandled>()), NotImplementedChange);
    EXPECT_FALSE(target->hasPendingCommit());
}

TEST_F(ChangeStreamTest, DisabledStreamIsNotDrainedButStillAppliesReadyCommits) {
    target->Commit(std::make_shared<Probe>("x", true));
    target->SetEnabled(false);
    // Applying at once does not depend on the subscription, so "y" goes through while the stream
    // is off. "z" is bound to the frame and has to queue, and even after the tick it stays there
    // until the stream is enabled and drained again.
    target->Commit(std::make_shared<Probe>("y", true));
    auto z = std::make_shared<FrameProbe>("z");
    target->Commit(z);
    FrameCounter::Tick();
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"x", "y"}));
    target->SetEnabled(true);
    Step();
    EXPECT_EQ(target->applied, (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(ChangeStreamTest, StreamEnabledWithoutManagerNeverSubscribes) {
    // The fixture's manager belongs to the previous scene, so the stream created here finds none,
    // and a manager added afterwards is not picked up.
    NewScene("other");
    auto* lonely = engine::GameObject::Create("Lonely")->AddComponent<Target>();
    EXPECT_FALSE(lonely->subscribedToPreUpdate());
    engine::GameObject::Create("Late")->AddComponent<PreUpdateManager>();
    lonely->Commit(std::make_shared<Probe>("q", false));
    Step(2);
    EXPECT_FALSE(lonely->subscribedToPreUpdate());
    EXPECT_TRUE(lonely->hasPendingCommit());
}

TEST_F(ChangeStreamTest, SecondManagerInTheSceneIsIgnored) {
    auto* second = engine::GameObject::Create("Second")->AddComponent<PreUpdateManager>();
    // The first manager stays the singleton, and the extra component is left alive, not destroyed.
    EXPECT_EQ(PreUpdateManager::singleton(), manager);
    EXPECT_FALSE(second->destroyed());
}

}  // namespace

namespace {

TEST_F(ChangeStreamTest, AStreamThatFindsNoPreUpdateManagerSaysSo) {
    engine::LogCapture log;
    auto* found = engine::GameObject::Create("Found")->AddComponent<Target>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "a stream that finds the manager is quiet";
    engine::GameObject::Destroy(&manager->gameObject());
    // A frame passes before the next stream is created, so that the destroyed manager is gone when
    // that stream looks for one.
    Step();
    auto* lost = engine::GameObject::Create("Lost")->AddComponent<Target>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "found no PreUpdateManager")) << "the one that looked logs it";
    auto waiting = std::make_shared<Probe>("waiting", false);
    lost->Commit(waiting);
    // The record is now ready, so only the missing drain can keep it from being applied.
    waiting->ready = true;
    Step(2);
    EXPECT_TRUE(lost->applied.empty()) << "its records wait, as the error says";
    EXPECT_TRUE(found->applied.empty());
}

}  // namespace
