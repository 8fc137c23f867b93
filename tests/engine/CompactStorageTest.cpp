// The compact holders that scene objects and renderers keep in place of strings and vectors of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/InternedName.h"
#include "engine/ListenerPointers.h"
#include "engine/ObjectList.h"
#include "engine/ObjectName.h"
#include "engine/SmallPointerList.h"

using namespace engine;

namespace {

std::vector<int> Values(const SmallPointerList<int>& list) {
    std::vector<int> out;
    for (int* p : list) out.push_back(*p);
    return out;
}

// The listeners a walk tells, in its order.
std::vector<int> Told(ListenerPointers<int>& list, const std::function<void(int&)>& during = {}) {
    std::vector<int> out;
    list.ForEach([&](int& v) {
        out.push_back(v);
        if (during) during(v);
    });
    return out;
}

}  // namespace

// One listener in place, more in a block: walks tell them in the order they joined, through every change of
// form, also when listeners join, leave or are cleared during a walk (those that join are told from the next
// walk on, those that leave are not told again).
TEST(ListenerPointersTest, WalksTellTheListenersInOrderThroughEveryChangeOfItsForm) {
    int a = 1, b = 2, c = 3, d = 4, e = 5;
    ListenerPointers<int> list;
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::function<void(int&)> during;  // run as each listener is told by the checking walk
        std::vector<int> toldThen;         // what that walk told
        std::vector<int> after;            // what the next walk tells
    };
    const std::vector<Step> steps = {
        {"none", [] {}, {}, {}, {}},
        {"one in place", [&] { list.Add(&a); }, {}, {1}, {1}},
        {"no listener is none", [&] { list.Add(nullptr); }, {}, {1}, {1}},
        {"a second moves both to a block", [&] { list.Add(&b); }, {}, {1, 2}, {1, 2}},
        {"more than the block held", [&] { list.Add(&c), list.Add(&d), list.Add(&e); }, {}, {1, 2, 3, 4, 5},
         {1, 2, 3, 4, 5}},
        {"one in the middle leaves", [&] { list.Remove(&c); }, {}, {1, 2, 4, 5}, {1, 2, 4, 5}},
        {"one that is not there", [&] { list.Remove(&c); }, {}, {1, 2, 4, 5}, {1, 2, 4, 5}},
        {"the next leaves while the first is told", [] {},
         [&](int& v) {
             if (v == 1) list.Remove(&b);
         },
         {1, 4, 5}, {1, 4, 5}},
        {"two join while the walk goes (told from the next walk)", [] {},
         [&](int& v) {
             if (v == 4) list.Add(&c), list.Add(&b);
         },
         {1, 4, 5}, {1, 4, 5, 3, 2}},
        {"all cleared during a walk", [] {}, [&](int& v) {
             if (v == 4) list.Clear();
         },
         {1, 4}, {}},
        {"one after the clear", [&] { list.Add(&e); }, {}, {5}, {5}},
        {"each leaves while it is told", [&] { list.Add(&a); }, [&](int& v) { list.Remove(&v); }, {5, 1}, {}},
        {"two again, then cleared", [&] { list.Add(&a), list.Add(&b), list.Clear(); }, {}, {}, {}},
        {"one in place, another joins as it is told (the block is made under the walk)", [&] { list.Add(&c); },
         [&](int& v) {
             if (v == 3) list.Add(&d);
         },
         {3}, {3, 4}},
        {"the first leaves the block", [&] { list.Remove(&c); }, {}, {4}, {4}},
    };
    for (const auto& s : steps) {
        s.apply();
        EXPECT_EQ(Told(list, s.during), s.toldThen) << s.what;
        EXPECT_EQ(Told(list), s.after) << s.what;
        EXPECT_EQ(list.size(), s.after.size()) << s.what;
    }
}

// A name of the code or the data shares its text with every object named so; a name made at run time is the
// holder's own, copied with it and freed with it. Both read and compare as their text.
TEST(ObjectNameTest, SharedNamesAndOwnNamesReadAsTheirText) {
    const ObjectName literal("Parts"), interned(InternedName(std::string("Pa") + "rts"));
    EXPECT_EQ(&literal.str(), &InternedName("Parts").str());
    EXPECT_EQ(&interned.str(), &literal.str());
    const ObjectName own(std::string("Player ") + std::to_string(42));
    EXPECT_EQ(own.str(), "Player 42");
    EXPECT_TRUE(own == "Player 42");
    EXPECT_FALSE(own == "Player 4");
    ObjectName copy(own);
    EXPECT_EQ(copy.str(), "Player 42");
    EXPECT_NE(&copy.str(), &own.str());
    ObjectName moved(std::move(copy));
    EXPECT_EQ(moved.str(), "Player 42");
    moved = literal;
    EXPECT_EQ(&moved.str(), &literal.str());
    moved = ObjectName(std::string("a name of its own, longer than fits in place"));
    EXPECT_EQ(moved.str(), "a name of its own, longer than fits in place");
    EXPECT_EQ(ObjectName(std::string()).str(), "");
    EXPECT_EQ(ObjectName().str(), "");
    const std::string& text = own;
    EXPECT_EQ(text, "Player 42");
}

// The list keeps the order of adding through every change between none, one in place and a block of its own.
TEST(SmallPointerListTest, KeepsTheOrderThroughEveryChangeOfItsForm) {
    int a = 1, b = 2, c = 3, d = 4;
    SmallPointerList<int> list;
    struct Step {
        const char* what;
        std::function<bool()> apply;
        bool answer;
        std::vector<int> after;
    };
    const std::vector<Step> steps = {
        {"one", [&] { return list.push_back(&a), true; }, true, {1}},
        {"a second moves both to a block", [&] { return list.push_back(&b), true; }, true, {1, 2}},
        {"the first leaves", [&] { return list.erase(&a); }, true, {2}},
        {"one that is not there", [&] { return list.erase(&d); }, false, {2}},
        {"a third after the rest", [&] { return list.push_back(&c), true; }, true, {2, 3}},
        {"the last leaves", [&] { return list.erase(&c); }, true, {2}},
        {"the only one leaves the block", [&] { return list.erase(&b); }, true, {}},
        {"nothing left to take", [&] { return list.erase(&b); }, false, {}},
        {"one in place again", [&] { return list.push_back(&d), true; }, true, {4}},
        {"one that is not the one in place", [&] { return list.erase(&a); }, false, {4}},
        {"none, once more", [&] { return list.erase(&d); }, true, {}},
        {"three given at once", [&] { return list.assign({&c, &a, &b}), true; }, true, {3, 1, 2}},
        {"the middle one leaves", [&] { return list.erase(&a); }, true, {3, 2}},
        {"one more after them", [&] { return list.push_back(&d), true; }, true, {3, 2, 4}},
        {"one given at once", [&] { return list.assign({&b}), true; }, true, {2}},
        {"two given at once, then the first leaves", [&] { return list.assign({&a, &d}), list.erase(&a); }, true, {4}},
        {"none given", [&] { return list.assign({}), true; }, true, {}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.apply(), s.answer) << s.what;
        EXPECT_EQ(Values(list), s.after) << s.what;
        EXPECT_EQ(list.size(), s.after.size()) << s.what;
        EXPECT_EQ(list.empty(), s.after.empty()) << s.what;
    }
}

// A list of shared pointers reads as a vector given the same changes would: the same entries in the same order,
// each held once by the list (a copy holds its own), none held once it is cleared or gone.
TEST(ObjectListTest, ReadsAsAVectorThroughEveryChange) {
    std::vector<std::shared_ptr<int>> made;
    for (int i = 0; i < 12; ++i) made.push_back(std::make_shared<int>(i));
    ObjectList<int> list;
    std::vector<std::shared_ptr<int>> model;
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const auto both = [&](auto change) { return [&, change] { change(list), change(model); }; };
    const std::vector<Step> steps = {
        {"one at the end of none", both([&](auto& l) { l.push_back(made[0]); })},
        {"a second (the block grows)", both([&](auto& l) { l.push_back(made[1]); })},
        {"one at the front", both([&](auto& l) { l.insert(l.begin(), made[2]); })},
        {"one in the middle (the block grows again)", both([&](auto& l) { l.insert(l.begin() + 1, made[3]); })},
        {"five more at the end", both([&](auto& l) { for (int i = 4; i < 9; ++i) l.push_back(made[i]); })},
        {"the first leaves", both([&](auto& l) { l.erase(l.begin()); })},
        {"the last leaves", both([&](auto& l) { l.erase(l.end() - 1); })},
        {"one from the middle leaves", both([&](auto& l) { l.erase(l.begin() + 3); })},
        {"one moves to the front", both([&](auto& l) {
             auto self = l.back();
             l.erase(l.end() - 1);
             l.insert(l.begin(), std::move(self));
         })},
        {"one before the last", both([&](auto& l) { l.insert(l.end() - 1, made[9]); })},
        {"all leave", both([&](auto& l) { l.clear(); })},
        {"one again after none", both([&](auto& l) { l.insert(l.end(), made[10]); })},
        {"the only one leaves", both([&](auto& l) { l.erase(l.begin()); })},
        {"three, then the last found from the back leaves", both([&](auto& l) {
             for (int i = 9; i < 12; ++i) l.push_back(made[i]);
             l.erase(std::next(l.rbegin()).base());
         })},
    };
    for (const auto& s : steps) {
        s.apply();
        ASSERT_EQ(list.size(), model.size()) << s.what;
        EXPECT_EQ(list.empty(), model.empty()) << s.what;
        std::vector<std::shared_ptr<int>> read(list.begin(), list.end());
        EXPECT_EQ(read, model) << s.what;
        for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]) << s.what << " at " << i;
        if (!model.empty()) {
            EXPECT_EQ(list.front(), model.front()) << s.what;
            EXPECT_EQ(list.back(), model.back()) << s.what;
        }
        read.clear();
        // Held by `made`, the model and the list: three holders each of the entries listed, one of the rest.
        for (const auto& p : made) {
            const long in = std::count(model.begin(), model.end(), p);
            EXPECT_EQ(p.use_count(), 1 + 2 * in) << s.what << ": entry " << *p;
        }
    }
    {
        const ObjectList<int> copy = list;  // a copy holds the entries too, in their order
        EXPECT_EQ(std::vector<std::shared_ptr<int>>(copy.begin(), copy.end()), model);
        EXPECT_EQ(made[9].use_count(), 4);
        ObjectList<int> moved = std::move(list);  // the moved list takes the block, the list is left empty
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.begin(), list.end());
        EXPECT_EQ(moved.size(), model.size());
        EXPECT_EQ(made[9].use_count(), 4);
    }
    EXPECT_EQ(made[9].use_count(), 2);  // the model's and made's: the copies let go as they went
}

// Equal texts share one place however they were given; the name reads, compares and prints as its text.
TEST(InternedNameTest, EqualTextsShareOnePlace) {
    const std::string made = std::string("Obj") + "ects";
    const InternedName a("Objects"), b(made), c(std::string_view("Objects!").substr(0, 7)), other("Floor");
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_EQ(&a.str(), &c.str());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(a == "Objects");
    EXPECT_TRUE(a == made);
    EXPECT_FALSE(other == "Objects");
    const std::string& text = a;
    EXPECT_EQ(text, "Objects");
    std::ostringstream out;
    out << other;
    EXPECT_EQ(out.str(), "Floor");
    EXPECT_TRUE(InternedName().empty());
    EXPECT_EQ(&InternedName().str(), &InternedName("").str());
    // The empty name however it is given, and as an object name is left once moved from.
    const std::string none;
    for (const InternedName& empty : {InternedName(none), InternedName(std::string_view("Floor").substr(5)),
                                      InternedName(std::string_view()), InternedName(made.substr(0, 0))}) {
        EXPECT_EQ(&empty.str(), &InternedName().str());
        EXPECT_TRUE(empty.empty());
        EXPECT_FALSE(empty == a);
    }
    ObjectName from("Objects");
    const ObjectName to(std::move(from));
    EXPECT_EQ(&to.str(), &a.str());
    EXPECT_EQ(&from.str(), &InternedName().str());  // NOLINT(bugprone-use-after-move): moved-from names are empty
}
