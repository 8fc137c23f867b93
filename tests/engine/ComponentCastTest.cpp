// Look-ups by type give what dynamic_cast gives, for every shape of class a component can have, the first time a
// pair of classes is met and every time after, on any object of the class, on any thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ComponentCast.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct IA {
    virtual ~IA() = default;
    int a = 1;
};
struct IB {
    virtual ~IB() = default;
    int b = 2;
};
struct HalfA : IA {};
struct HalfB : IA {};
struct ViaA : virtual IA {};
struct ViaB : virtual IA {};

class Plain : public Component {};
class Derived : public Plain {
    [[maybe_unused]] char pad[40] = {};
};
class WithA : public Component, public IA {};
// Its interfaces lie after the component part.
class WithAB : public Plain, public IA, public IB {
    [[maybe_unused]] char pad[24] = {};
};
// Its interface lies before the component part.
class BFirst : public IB, public Component {};
// Two IA parts: asking for IA is ambiguous, for either half it is not.
class TwoA : public Component, public HalfA, public HalfB {};
// An IA part that is not public.
class Hidden : public Component, private IA {};
// One IA part shared through two paths.
class Diamond : public Component, public ViaA, public ViaB {};

template <int N>
class Many : public Component, public IB {};

using Make = std::function<std::shared_ptr<Component>()>;
template <typename C>
Make MakeOf() {
    return [] { return std::make_shared<C>(); };
}

// What each wanted type is asked through: the look-up, and dynamic_cast as the reference.
struct Ask {
    const char* type;
    std::function<const void*(Component*)> lookup, reference;
};
template <typename T>
Ask AskFor(const char* name) {
    return {name, [](Component* c) -> const void* { return ComponentCast::To<T>(c); },
            [](Component* c) -> const void* { return dynamic_cast<T*>(c); }};
}

const std::vector<Ask>& Asks() {
    static const std::vector<Ask> asks = {
        AskFor<Component>("Component"), AskFor<Plain>("Plain"), AskFor<Derived>("Derived"), AskFor<WithA>("WithA"),
        AskFor<WithAB>("WithAB"), AskFor<IA>("IA"), AskFor<IB>("IB"), AskFor<HalfA>("HalfA"),
        AskFor<HalfB>("HalfB"), AskFor<ViaB>("ViaB"), AskFor<Hidden>("Hidden"),
    };
    return asks;
}

struct Shape {
    const char* name;
    Make make;
};
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"Plain", MakeOf<Plain>()},   {"Derived", MakeOf<Derived>()}, {"WithA", MakeOf<WithA>()},
        {"WithAB", MakeOf<WithAB>()}, {"BFirst", MakeOf<BFirst>()},   {"TwoA", MakeOf<TwoA>()},
        {"Hidden", MakeOf<Hidden>()}, {"Diamond", MakeOf<Diamond>()},
    };
    return shapes;
}

// Every shape asked every type, twice over on two objects of each shape (a second object of a class takes the
// answer learnt on the first, at its own address). Returns the number of answers that differed.
int CompareAll(const char* where) {
    std::vector<std::pair<const char*, std::shared_ptr<Component>>> objects;
    for (int copy = 0; copy < 2; ++copy)
        for (const auto& s : Shapes()) objects.emplace_back(s.name, s.make());
    int differed = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [name, object] : objects)
            for (const auto& ask : Asks()) {
                const void* want = ask.reference(object.get());
                const void* got = ask.lookup(object.get());
                if (got != want) {
                    ++differed;
                    ADD_FAILURE() << where << ": a " << name << " asked for " << ask.type << " in pass " << pass;
                }
            }
    return differed;
}

class ComponentCastTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
    }
};

TEST_F(ComponentCastTest, EveryShapeOfClassGivesWhatDynamicCastGives) {
    EXPECT_EQ(CompareAll("first thread"), 0);

    // The shapes that decide it, spelt out: not found where dynamic_cast finds nothing, found at the part's own
    // address where the part does not start the object.
    auto two = std::make_shared<TwoA>();
    auto hidden = std::make_shared<Hidden>();
    auto bfirst = std::make_shared<BFirst>();
    auto both = std::make_shared<WithAB>();
    auto diamond = std::make_shared<Diamond>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ComponentCast::To<IA>(static_cast<Component*>(two.get())), nullptr);
        EXPECT_EQ(ComponentCast::To<HalfB>(static_cast<Component*>(two.get())), static_cast<HalfB*>(two.get()));
        EXPECT_EQ(ComponentCast::To<IA>(static_cast<Component*>(hidden.get())), nullptr);
        IB* b = ComponentCast::To<IB>(static_cast<Component*>(bfirst.get()));
        ASSERT_EQ(b, static_cast<IB*>(bfirst.get()));
        EXPECT_EQ(b->b, 2);
        EXPECT_EQ(ComponentCast::To<IB>(static_cast<Component*>(both.get()))->b, 2);
        EXPECT_EQ(ComponentCast::To<IA>(static_cast<Component*>(both.get()))->a, 1);
        EXPECT_EQ(ComponentCast::To<IA>(static_cast<Component*>(diamond.get())), static_cast<IA*>(diamond.get()));
        // Back from an interface to the component that implements it.
        EXPECT_EQ(ComponentCast::To<Component>(static_cast<IB*>(bfirst.get())), static_cast<Component*>(bfirst.get()));
        EXPECT_EQ(ComponentCast::To<Component>(static_cast<IA*>(diamond.get())), static_cast<Component*>(diamond.get()));
    }
}

TEST_F(ComponentCastTest, ObjectsFindTheirComponentsByClassAndInterfaceInOrder) {
    auto* o = GameObject::Create("holder");
    auto* plain = o->AddComponent<Plain>();
    auto* both = o->AddComponent<WithAB>();
    auto* first = o->AddComponent<BFirst>();
    auto* derived = o->AddComponent<Derived>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(o->GetComponent<Plain>(), plain);
        EXPECT_EQ(o->GetComponent<IB>(), static_cast<IB*>(both));
        EXPECT_EQ(o->GetComponents<IB>(), (std::vector<IB*>{both, first}));
        EXPECT_EQ(o->GetComponents<Plain>(), (std::vector<Plain*>{plain, both, derived}));
        EXPECT_EQ(o->GetComponent<Derived>(), derived);
        EXPECT_EQ(o->GetComponent<TwoA>(), nullptr);
        EXPECT_EQ(o->GetComponentMemo<WithAB>(), both);
        EXPECT_EQ(Engine::Current().FindObjectOfType<IB>(true), static_cast<IB*>(both));
        // A handle to an interface reads as none once its component is destroyed.
        Ref<IB> handle(static_cast<IB*>(first));
        EXPECT_EQ(handle.get(), static_cast<IB*>(first));
        if (pass == 1) {
            GameObject::DestroyComponent(first);
            Step();
            EXPECT_EQ(handle.get(), nullptr);
            EXPECT_EQ(o->GetComponents<IB>(), (std::vector<IB*>{both}));
        }
    }
}

// The remembered answer follows every change of the object's components: one added after a look-up that found
// none, the one found destroyed, and a question about another class in between.
TEST_F(ComponentCastTest, TheRememberedComponentFollowsEveryChangeOfTheList) {
    auto* o = GameObject::Create("holder");
    EXPECT_EQ(o->GetComponentMemo<Plain>(), nullptr);
    auto* derived = o->AddComponent<Derived>();
    EXPECT_EQ(o->GetComponentMemo<Plain>(), derived);
    auto* plain = o->AddComponent<Plain>();
    EXPECT_EQ(o->GetComponentMemo<Plain>(), derived);
    EXPECT_EQ(o->GetComponentMemo<BFirst>(), nullptr);
    auto* first = o->AddComponent<BFirst>();
    EXPECT_EQ(o->GetComponentMemo<BFirst>(), first);
    EXPECT_EQ(o->GetComponentMemo<Plain>(), derived);
    GameObject::DestroyComponent(derived);
    Step();
    EXPECT_EQ(o->GetComponentMemo<Plain>(), plain);
    EXPECT_EQ(o->GetComponentMemo<Derived>(), nullptr);
    auto* again = o->AddComponent<Derived>();
    EXPECT_EQ(o->GetComponentMemo<Derived>(), again);
    EXPECT_EQ(o->GetComponentMemo<Plain>(), plain);
    GameObject::DestroyComponent(plain);
    Step();
    EXPECT_EQ(o->GetComponentMemo<Plain>(), again);
}

template <int... N>
std::vector<std::shared_ptr<Component>> MakeMany(std::integer_sequence<int, N...>) {
    return {std::make_shared<Many<N>>()...};
}

TEST_F(ComponentCastTest, AnswersStandWhileTheTableGrows) {
    const size_t before = ComponentCast::known();
    auto many = MakeMany(std::make_integer_sequence<int, 300>{});
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < many.size(); ++i) {
            Component* c = many[i].get();
            ASSERT_EQ(ComponentCast::To<IB>(c), dynamic_cast<IB*>(c)) << "class " << i << ", pass " << pass;
            ASSERT_EQ(ComponentCast::To<WithA>(c), nullptr) << "class " << i << ", pass " << pass;
        }
    EXPECT_GE(ComponentCast::known(), before + 600);
    EXPECT_EQ(CompareAll("after growing"), 0);
}

TEST_F(ComponentCastTest, EachThreadLearnsOnItsOwn) {
    (void)CompareAll("first thread");
    size_t knownThere = 0, knownAtEnd = 0;
    int differed = -1;
    std::thread worker([&] {
        knownThere = ComponentCast::known();
        differed = CompareAll("second thread");
        knownAtEnd = ComponentCast::known();
    });
    worker.join();
    EXPECT_EQ(knownThere, 0u);
    EXPECT_GT(knownAtEnd, 0u);
    EXPECT_EQ(differed, 0);
    EXPECT_EQ(CompareAll("first thread again"), 0);
}

}  // namespace
