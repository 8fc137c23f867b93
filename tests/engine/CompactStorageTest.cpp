// The compact holders that scene objects and renderers keep in place of strings and vectors of their own.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/InternedName.h"
#include "engine/SmallPointerList.h"

using namespace engine;

namespace {

std::vector<int> Values(const SmallPointerList<int>& list) {
    std::vector<int> out;
    for (int* p : list) out.push_back(*p);
    return out;
}

}  // namespace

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
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.apply(), s.answer) << s.what;
        EXPECT_EQ(Values(list), s.after) << s.what;
        EXPECT_EQ(list.size(), s.after.size()) << s.what;
        EXPECT_EQ(list.empty(), s.after.empty()) << s.what;
    }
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
}
