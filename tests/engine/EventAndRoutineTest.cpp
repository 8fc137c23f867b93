#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(EventTest, ListenersInSubscriptionOrderAndSafeDuringRaise) {
    Event<int> ev;
    std::vector<std::string> calls;
    Subscription late;
    Subscription b;
    auto a = ev.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        late = ev.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
        b.Reset();  // removed during the raise: not called any more
    });
    b = ev.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    auto c = ev.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
    calls.clear();
    late.Reset();
    a.Reset();
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c2"}));
}

TEST(EventTest, ClearDuringRaiseStopsTheRestAndManyListenersStayInOrder) {
    Event<> ev;
    std::vector<int> calls;
    std::vector<Subscription> subs;
    for (int i = 0; i < 2000; ++i)
        subs.push_back(ev.Subscribe([&calls, &ev, i] {
            calls.push_back(i);
            if (i == 999) ev.Clear();
        }));
    ev.Raise();
    ASSERT_EQ(calls.size(), 1000u);
    EXPECT_EQ(calls.front(), 0);
    EXPECT_EQ(calls.back(), 999);
    EXPECT_TRUE(ev.empty());
    subs.clear();  // tokens of cleared listeners are harmless
    calls.clear();
    auto a = ev.Subscribe([&] { calls.push_back(1); });
    auto b = ev.Subscribe([&] { calls.push_back(2); });
    a.Reset();
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

// A listener that drops its own token and raises the event again: the nested raise skips it, calls what was
// there before the outer raise began, and the listener added meanwhile joins after both.
TEST(EventTest, NestedRaisesAndSelfRemovalKeepTheList) {
    Event<int> ev;
    std::vector<std::string> calls;
    Subscription self, added;
    self = ev.Subscribe([&](int v) {
        calls.push_back("self" + std::to_string(v));
        self.Reset();
        added = ev.Subscribe([&](int w) { calls.push_back("added" + std::to_string(w)); });
        ev.Raise(v + 10);
        calls.push_back("self-after" + std::to_string(v));
    });
    auto other = ev.Subscribe([&](int v) { calls.push_back("other" + std::to_string(v)); });
    EXPECT_EQ(ev.listenerCount(), 2u);
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "other11", "self-after1", "other1"}));
    EXPECT_EQ(ev.listenerCount(), 2u);
    calls.clear();
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"other2", "added2"}));
    added.Reset();
    other.Reset();
    EXPECT_TRUE(ev.empty());
}

// Resting listeners keep their places: passed over while they rest, called in subscription order once woken,
// also when woken during a raise that has not reached them (and not when it has passed them), and removable
// while they rest; one subscribed during a raise may rest before it joins the list.
TEST(EventTest, RestingListenersArePassedOverAndKeepTheirPlaces) {
    Event<> ev;
    std::vector<std::string> calls;
    Subscription a, b, c, d, late;
    a = ev.Subscribe([&] { calls.push_back("a"); });
    b = ev.Subscribe([&] {
        calls.push_back("b");
        a.Rest(false);  // already passed: called from the next raise
        d.Rest(false);  // ahead: called in this one
    });
    c = ev.Subscribe([&] { calls.push_back("c"); });
    d = ev.Subscribe([&] { calls.push_back("d"); });
    a.Rest(true);
    c.Rest(true);
    d.Rest(true);
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "d"}));
    calls.clear();
    c.Rest(false);
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));
    calls.clear();
    c.Rest(true);
    c.Reset();  // removed while resting
    EXPECT_EQ(ev.listenerCount(), 3u);
    b.Rest(true);
    a = ev.Subscribe([&] {
        calls.push_back("a2");
        late = ev.Subscribe([&] { calls.push_back("late"); });
        late.Rest(true);  // rests before it joins
    });
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"d", "a2"}));
    calls.clear();
    a.Reset();
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"d"}));
    calls.clear();
    late.Rest(false);
    b.Rest(false);
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "d", "late"}));
}

TEST(EventTest, SubscriptionOutlivingEventIsHarmless) {
    Subscription s;
    {
        Event<> ev;
        s = ev.Subscribe([] {});
    }
    // The stale token, dropped after a new event took the old one's place, leaves that event's listener alone.
    int calls = 0;
    Event<> other;
    auto kept = other.Subscribe([&] { ++calls; });
    s.Reset();
    other.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(other.empty());
}

class RoutineTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    struct Host : Component {};
    Host* host = nullptr;
};

Routine Waits(std::vector<std::string>& log, Engine& e) {
    log.push_back("begin@" + std::to_string(e.time().frameCount()));
    co_await NextFrame();
    log.push_back("next@" + std::to_string(e.time().frameCount()));
    co_await Seconds(0.5);
    log.push_back("half@" + std::to_string(e.time().frameCount()));
    co_await EndOfFrame();
    log.push_back("eof@" + std::to_string(e.time().frameCount()));
}

TEST_F(RoutineTest, ResumesAfterFramesAndTime) {
    std::vector<std::string> log;
    host->StartRoutine(Waits(log, eng()));
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"})) << "runs at once to its first wait";
    Step();
    EXPECT_EQ(log.back(), "next@1");
    Step(29);
    EXPECT_EQ(log.back(), "next@1");
    Step();
    EXPECT_EQ(log.size(), 4u) << "half a second at 60 frames a second, then the end of that frame";
    EXPECT_EQ(log[2], "half@31");
    EXPECT_EQ(log[3], "eof@31");
}

Routine WaitFor(bool& flag, int& done) {
    co_await Until([&] { return flag; });
    ++done;
}

Routine Parent(bool& flag, int& done, int& after) {
    co_await WaitFor(flag, done);
    ++after;
}

TEST_F(RoutineTest, ConditionAndChildRoutine) {
    bool flag = false;
    int done = 0, after = 0;
    host->StartRoutine(Parent(flag, done, after));
    Step(5);
    EXPECT_EQ(done, 0);
    flag = true;
    Step();
    EXPECT_EQ(done, 1);
    Step();
    EXPECT_EQ(after, 1);
}

Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, StoppedWithItsObject) {
    int ticks = 0;
    host->StartRoutine(Forever(ticks));
    Step(3);
    EXPECT_EQ(ticks, 4);
    host->gameObject().SetActive(false);
    Step(3);
    EXPECT_EQ(ticks, 4) << "deactivation stops routines";
    host->gameObject().SetActive(true);
    host->StartRoutine(Forever(ticks));
    GameObject::Destroy(&host->gameObject());
    Step(3);
    EXPECT_EQ(ticks, 6);
}

Routine Child(std::vector<std::string>& log, int id, int frames) {
    log.push_back("start " + std::to_string(id));
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    log.push_back("end " + std::to_string(id));
}

Routine Spawner(Component* host, std::vector<std::string>& log, int count, int frames) {
    co_await NextFrame();
    // Started within the pass (the list grows past its room many times): each runs at once to its first wait
    // and is resumed in later passes only.
    for (int id = 0; id < count; ++id) host->StartRoutine(Child(log, id, frames));
    log.push_back("spawned");
}

// Routines started by a routine while the pass runs, in numbers, each waiting some frames: none is resumed in the
// pass it was started in, each ends after its own frames, and the pass goes on over the routines listed before.
TEST_F(RoutineTest, RoutinesStartedWithinAPassWaitForTheNextOne) {
    struct Case {
        int count, frames;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{40, 1}, Case{70, 2}}) {
        SCOPED_TRACE(std::to_string(c.count) + " routines of " + std::to_string(c.frames) + " frames");
        std::vector<std::string> log;
        int ticks = 0;
        host->StartRoutine(Spawner(host, log, c.count, c.frames));
        host->StartRoutine(Forever(ticks));  // listed after the spawner: resumed in the same pass
        const int before = ticks;
        Step();
        EXPECT_EQ(ticks, before + 1);
        std::vector<std::string> want;
        for (int id = 0; id < c.count; ++id) want.push_back("start " + std::to_string(id));
        if (c.frames == 0)
            for (int id = 0; id < c.count; ++id) {
                want.insert(want.begin() + 2 * id + 1, "end " + std::to_string(id));
            }
        want.push_back("spawned");
        EXPECT_EQ(log, want);
        log.clear();
        for (int f = 1; f <= c.frames; ++f) {
            Step();
            std::vector<std::string> ends;
            if (f == c.frames)
                for (int id = 0; id < c.count; ++id) ends.push_back("end " + std::to_string(id));
            EXPECT_EQ(log, ends) << "frame " << f;
            log.clear();
        }
        Step();
        EXPECT_TRUE(log.empty());
        host->StopAllRoutines();
    }
}

}  // namespace

namespace {

engine::Routine WaitOnEachRequest(int rounds, int& finished) {
    for (int i = 0; i < rounds; ++i) {
        auto req = std::make_shared<int>(0);
        engine::Engine::Current().time();
        auto pending = [req] { return ++*req < 3; };
        co_await engine::While(pending);
        if (*req == 3) ++finished;
    }
}

class RoutineCaptureTest : public testsupport::EngineTest {};

// A condition that captures a per-iteration object is kept alive exactly as long as the wait.
TEST_F(RoutineCaptureTest, CapturingConditionsInALoop) {
    NewScene();
    struct Host : engine::Component {};
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    int finished = 0;
    host->StartRoutine(WaitOnEachRequest(4, finished));
    Step(20);
    EXPECT_EQ(finished, 4);
}

}  // namespace

namespace {

// g++ 12 destroys the captures of a lambda written inside a co_await twice, so Until and While refuse a temporary
// condition that has anything to destroy; named conditions, and temporaries with nothing to destroy, pass.
template <typename F>
constexpr bool kTakenInline = requires(F f) { engine::Until(std::move(f)); } && requires(F f) { engine::While(std::move(f)); };
template <typename F>
constexpr bool kTakenNamed = requires(F& f) { engine::Until(f); } && requires(F& f) { engine::While(f); };

TEST(RoutineConditionTest, InlineOnlyConditionsWithNothingToDestroy) {
    auto share = std::make_shared<int>(0);
    int number = 0;
    int* raw = &number;
    auto sharing = [share] { return *share > 0; };
    auto named = std::function<bool()>([] { return true; });
    static_assert(!kTakenInline<decltype(sharing)>, "a shared_ptr captured inline would be released twice");
    static_assert(!kTakenInline<decltype(named)>, "a std::function temporary owns its target");
    static_assert(kTakenNamed<decltype(sharing)> && kTakenNamed<decltype(named)>);
    auto byReference = [&number] { return number > 0; };
    auto byPointer = [raw] { return *raw > 0; };
    auto plain = [] { return true; };
    static_assert(kTakenInline<decltype(byReference)> && kTakenInline<decltype(byPointer)> && kTakenInline<decltype(plain)>);
    EXPECT_FALSE(sharing());
}

engine::Routine WaitOnShared(std::shared_ptr<int> item, int& resumed) {
    auto ready = [item] { return *item > 0; };
    co_await engine::Until(ready);
    ++resumed;
    // The awaitable made in place: its own condition member is kept once too.
    const std::function<bool()> done = [item] { return *item >= 2; };
    co_await engine::WaitAwaitable(engine::WaitKind::Until, 0, done);
    ++resumed;
}

class RoutineSharedConditionTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        host = engine::GameObject::Create("host")->AddComponent<Host>();
    }
    struct Host : engine::Component {};
    Host* host = nullptr;
};

// A routine whose condition shares an object gives its shares back exactly once, whether it finishes or is
// destroyed while it waits (run under valgrind or the sanitized build to see the heap stay whole).
TEST_F(RoutineSharedConditionTest, SharesAreGivenBackOnceWhenTheRoutineEndsOrIsDestroyed) {
    for (const bool destroyWhileWaiting : {false, true}) {
        SCOPED_TRACE(destroyWhileWaiting ? "destroyed while waiting" : "finished");
        NewScene();
        host = engine::GameObject::Create("host")->AddComponent<Host>();
        auto item = std::make_shared<int>(0);
        int resumed = 0;
        std::weak_ptr<engine::RoutineState> state = host->StartRoutine(WaitOnShared(item, resumed));
        Step(3);
        EXPECT_GT(item.use_count(), 1) << "the waiting routine holds the item";
        *item = 1;
        Step(2);
        EXPECT_EQ(resumed, 1);
        if (destroyWhileWaiting) {
            engine::GameObject::Destroy(&host->gameObject());
        } else {
            *item = 2;
        }
        Step(3);
        EXPECT_EQ(resumed, destroyWhileWaiting ? 1 : 2);
        EXPECT_TRUE(state.expired()) << "the routine is gone";
        EXPECT_EQ(item.use_count(), 1) << "every share was given back, none twice";
        EXPECT_EQ(*item, destroyWhileWaiting ? 1 : 2);
    }
}

}  // namespace
