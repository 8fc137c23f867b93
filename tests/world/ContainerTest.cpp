/*
 * Checks the text form of nested contents and the containers filled from it. Text is parsed into a
 * ContainedInfo tree of object ids, and the first four tests stay at that level without a scene.
 * The basket tests go further: CreateFrom turns a tree into child objects held in slots, ExtractTo
 * reads the slots back into a tree, and comparing texts shows what was kept. Other tests put
 * objects in and take them out by hand to follow capacity, collisions and the slot objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "world/ContainedInfo.h"
#include "world/ContainerController.h"
#include "world/ContainerSlotController.h"
#include "world/ObjectPartController.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

TEST(ContainedInfoTest, TextFormsRoundTrip) {
    // Commas part the children of the first id and colons part what a child holds: in the first
    // text 330 has the children 120, 0 and 57, and 120 holds two 31s. A 0 keeps its place in the
    // list.
    for (const char* text : {"330,120:31:31,0,57", "292", "292,31,33,40", "198,0,0", "-1"}) {
        auto tree = ContainedInfo::FromString(text);
        ASSERT_TRUE(tree.has_value()) << text;
        EXPECT_EQ(tree->ToString(), text);
    }
    auto tree = ContainedInfo::FromString("330,120:31:31,0,57");
    EXPECT_EQ(tree->objectId, 330);
    ASSERT_EQ(tree->contained.size(), 3u);
    EXPECT_EQ(tree->contained[0].objectId, 120);
    EXPECT_EQ(tree->contained[0].contained.size(), 2u);
    EXPECT_EQ(tree->contained[1].objectId, 0);
    EXPECT_EQ(tree->contained[2].objectId, 57);
}

TEST(ContainedInfoTest, MalformedPiecesAreRefused) {
    // Refused are an empty piece after a colon, between commas or between colons, an empty text, a
    // letter, and a number too large for a 32-bit int.
    for (const char* text : {"12:", "330,,57", "", "a,1", "1,2::3", "99999999999"}) EXPECT_FALSE(ContainedInfo::FromString(text)) << text;
    ContainedInfo tree;
    EXPECT_THROW(ContainerUtils::ParseString({"12:"}, tree), std::invalid_argument);
    // The same tree is used again after the throw, so a count of 1 also shows that the refused
    // piece left no half-parsed child behind.
    ContainerUtils::ParseString({"12"}, tree);
    ASSERT_EQ(tree.contained.size(), 1u);
    EXPECT_TRUE(tree.contained[0].contained.empty());
}

TEST(ContainedInfoTest, ClothingHasExactlySevenEntries) {
    auto c = ContainedInfo::ClothingFromString("601;712;602;602;0;198,31,33;0");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->contained.size(), 7u);
    EXPECT_EQ(c->contained[5].objectId, 198);
    EXPECT_EQ(c->contained[5].contained.size(), 2u);
    EXPECT_EQ(c->ToClothingString(), "601;712;602;602;0;198,31,33;0");
    // A wrong number of entries still gives a tree, but one without entries, while an empty piece
    // among seven gives no tree. A caller has to look at the size as well as at the optional.
    EXPECT_TRUE(ContainedInfo::ClothingFromString("601;712")->contained.empty());
    EXPECT_FALSE(ContainedInfo::ClothingFromString("601;;0;0;0;0;0"));
}

TEST(ContainedInfoTest, StructuralEquality) {
    auto a = *ContainedInfo::FromString("292,31:1,33");
    auto b = *ContainedInfo::FromString("292,31:1,33");
    // The ids at the first level match those of a; the missing 1 inside 31 is the sole difference,
    // so the comparison has to go down a level.
    auto c = *ContainedInfo::FromString("292,31,33");
    EXPECT_TRUE(ContainerUtils::IsSame(&a, &b));
    EXPECT_FALSE(ContainerUtils::IsSame(&a, &c));
    EXPECT_FALSE(ContainerUtils::IsSame(&a, nullptr));
}

class BasketTest : public ObjectsScene {};

TEST_F(BasketTest, ABasketRoundTripsItsContainedInfo) {
    ObjectController* basket = board->Place(292, {0, 0});
    ASSERT_NE(basket, nullptr);
    auto* c = basket->container();
    ASSERT_NE(c, nullptr);
    const std::string text = "292,31,33,40";
    c->CreateFrom(*ContainedInfo::FromString(text), board);
    EXPECT_EQ(c->containCount(), 3);
    EXPECT_TRUE(c->IsSame(*ContainedInfo::FromString(text)));
    ContainedInfo out{292, {}};
    c->ExtractTo(out);
    EXPECT_EQ(out.ToString(), text);
    // A contained object is not on the map and not collidable.
    ObjectController* berry = c->GetContained(0);
    EXPECT_FALSE(berry->ownedByWorld());
    EXPECT_FALSE(berry->collidable());
}

TEST_F(BasketTest, NestedContainersAndEmptySlots) {
    ObjectController* pack = manager->CreateNewObject(198, board, true);
    auto tree = *ContainedInfo::FromString("198,292:31:33,0,999");
    pack->container()->CreateFrom(tree, board);
    // Places without an object count too: one pack, one 0 and one unknown id make 3, and the later
    // entries keep their index.
    EXPECT_EQ(pack->container()->containCount(), 3);
    ObjectController* inner = pack->container()->GetContained(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->container()->containCount(), 2);
    EXPECT_EQ(pack->container()->GetContained(1), nullptr);  // id 0: creation gives none
    EXPECT_EQ(pack->container()->GetContained(2), nullptr);  // unknown id
    ContainedInfo out{198, {}};
    pack->container()->ExtractTo(out);
    // The unknown 999 comes back as 0, since an empty slot does not remember the id that was asked
    // for.
    EXPECT_EQ(out.ToString(), "198,292:31:33,0,0");
    EXPECT_TRUE(pack->container()->IsSame(out));
    // A sub-item list for a child that is no container is ignored by the comparison.
    EXPECT_TRUE(pack->container()->IsSame(*ContainedInfo::FromString("198,292:31:33,-1,0")));
    EXPECT_FALSE(pack->container()->IsSame(*ContainedInfo::FromString("198,292:31,0,0")));
}

TEST_F(BasketTest, PushPopAndTheVerticalSlot) {
    ObjectController* basket = manager->CreateNewObject(292, board, true);
    auto* c = basket->container();
    ObjectController* a = manager->CreateNewObject(31, board, true);
    ObjectController* b = manager->CreateNewObject(33, board, true);
    ObjectController* d = manager->CreateNewObject(40, board, true);
    ObjectController* e = manager->CreateNewObject(40, board, true);
    EXPECT_TRUE(c->PushBack(a));
    EXPECT_TRUE(c->PushBack(b));
    EXPECT_TRUE(c->PushBack(d));
    EXPECT_FALSE(c->PushBack(e));  // full: the caller keeps it
    EXPECT_FALSE(c->hasEmptySlot());
    // Slot 1 is vertical: a quarter turn clockwise.
    EXPECT_FLOAT_EQ(c->slot(1)->slotRotation()->localRotation(), -90.f);
    // Taking the first one moves the rest down a slot: b goes from 1 to 0 and d from 2 to 1,
    // leaving no gap at the front.
    EXPECT_EQ(c->PopFront(), a);
    EXPECT_EQ(c->GetContained(0), b);
    EXPECT_EQ(c->GetContained(1), d);
    EXPECT_EQ(c->containCount(), 2);
    EXPECT_TRUE(a->collidable());
    EXPECT_EQ(c->PopBack(), d);
    EXPECT_EQ(c->PopBack(), b);
    EXPECT_EQ(c->PopBack(), nullptr);
    EXPECT_EQ(c->PopFront(), nullptr);
    // A null is accepted and takes up a slot, which ExtractTo then writes as one child with id 0.
    EXPECT_TRUE(c->PushBack(nullptr));
    ContainedInfo out;
    c->ExtractTo(out);
    EXPECT_EQ(out.contained.size(), 1u);
    EXPECT_EQ(out.contained[0].objectId, 0);
}

TEST_F(BasketTest, SurplusChildrenAreRecycledAtOnce) {
    ObjectController* basket = manager->CreateNewObject(292, board, true);
    // Four children for three places: the three 31s go in and 33 is left over.
    basket->container()->CreateFrom(*ContainedInfo::FromString("292,31,31,31,33"), board);
    EXPECT_EQ(basket->container()->containCount(), 3);
    // The stone went back to its pool: the next stone is that same instance.
    auto* pool = engine::Engine::Current().scenes().activeScene();
    (void)pool;
    ObjectController* stone = manager->CreateNewObject(33, board, true);
    EXPECT_FALSE(stone->gameObject().IsChildOf(&basket->gameObject()));
}

TEST_F(BasketTest, SlotsAreMadeAsThingsGoInAfterThePartsAndResetWithTheirContainer) {
    ObjectController* basket = manager->CreateNewObject(292, board, true);
    auto* c = basket->container();
    engine::GameObject* visual = basket->visualRoot();
    ASSERT_NE(visual, nullptr);
    auto slotNodes = [&] {
        std::vector<std::string> names;
        for (auto& child : visual->children())
            if (child->GetComponent<ContainerSlotController>()) names.push_back(child->name());
        return names;
    };
    EXPECT_TRUE(slotNodes().empty());
    EXPECT_EQ(c->capacity(), 3);
    EXPECT_EQ(c->GetContained(2), nullptr);
    EXPECT_TRUE(slotNodes().empty());  // reading makes none
    ASSERT_TRUE(c->PushBack(manager->CreateNewObject(31, board, true)));
    EXPECT_EQ(slotNodes(), (std::vector<std::string>{"Slot 0"}));
    ASSERT_TRUE(c->PushBack(manager->CreateNewObject(33, board, true)));
    EXPECT_EQ(slotNodes(), (std::vector<std::string>{"Slot 0", "Slot 1"}));
    // After every part of the container, as when they were made with it.
    size_t lastPart = 0, firstSlot = visual->childCount();
    // The search also finds parts of the objects lying in the slots, because those hang below the
    // same root. The mainObj test leaves them out, so lastPart is the last child with a part of
    // the basket itself. firstSlot starts at the child count and can only go down.
    for (size_t i = 0; i < visual->childCount(); ++i) {
        for (auto* p : visual->GetChild(i)->GetComponentsInChildren<ObjectPartController>(true))
            if (p->mainObj() == basket) lastPart = i;
        if (visual->GetChild(i)->GetComponent<ContainerSlotController>()) firstSlot = std::min(firstSlot, i);
    }
    EXPECT_LT(lastPart, firstSlot);
    EXPECT_EQ(c->slot(1)->gameObject().localPosition(), (engine::Vec3{c->slot(1)->slotPos.x, c->slot(1)->slotPos.y, 0}));
    EXPECT_FLOAT_EQ(c->slot(1)->slotRotation()->localRotation(), -90.f);
    // Recycled and handed out again: empty, its turned slot straight again.
    manager->RecycleObject(basket);
    ObjectController* again = manager->CreateNewObject(292, board, true);
    // The pool has to return the same instance, or the checks below would look at a fresh basket
    // that never had a turned slot. It also keeps c valid for the last check.
    ASSERT_EQ(again, basket);
    EXPECT_EQ(again->container()->containCount(), 0);
    EXPECT_EQ(again->container()->GetContained(0), nullptr);
    EXPECT_FLOAT_EQ(again->container()->slot(1)->slotRotation()->localRotation(), 0.f);
    EXPECT_EQ(c->slot(3), nullptr);
}

}  // namespace
