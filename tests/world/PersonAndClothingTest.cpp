/*
 * Places a person on the board and checks what age, nudity setting, hidden legs and clothing do to
 * the parts and pieces that show. Each test gets its person from Person(), drives it through its
 * controllers and reads the outcome back from the hierarchy, the renderers or the log. Clothing
 * tests build a record with Tree(), hand it to ChangeClothing and compare the returned code with
 * what GetWearable then holds. In the slot tables one person serves every row, so a row ends with
 * its slot empty. Sorting orders are read only after a Step().
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/NudityController.h"
#include "world/ObjectPartController.h"
#include "world/SortingOrderController.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class PersonTest : public ObjectsScene {
protected:
    // Puts object id at the board's origin and runs one frame before the age is set. The age goes
    // to the person and, if it has a ClothingController, to that as well; the slot test expects a
    // new piece to report that age.
    ObjectController* Person(int id, float age) {
        ObjectController* p = board->Place(id, {0, 0});
        EXPECT_NE(p, nullptr);
        Step();
        p->SetCurrentAge(age);
        if (auto* c = p->GetComponent<ClothingController>()) c->SetCurrentAge(age);
        return p;
    }
};

TEST_F(PersonTest, APersonShowsThePartsOfItsAge) {
    struct Case {
        float age;
        const char *head, *body, *foot;
    };
    // One sample age per look, not the borders between them. Only the head tells 60 from 30.
    const Case cases[] = {{0, "head_baby", "body_baby", "front_foot_baby"},
                          {10, "head_child", "body_child", "front_foot_child"},
                          {30, "head_adult", "body_adult", "front_foot_adult"},
                          {60, "head_elder", "body_adult", "front_foot_adult"}};
    for (int id : {347, 19}) {
        // The person starts at 0 and is aged in place through the rows, so each later row also has
        // to switch off the parts the one before it showed.
        ObjectController* p = Person(id, 0);
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(c.age));
            p->SetCurrentAge(c.age);
            ASSERT_NE(p->currentHead(), nullptr);
            EXPECT_EQ(p->currentHead()->gameObject().name(), c.head);
            EXPECT_EQ(p->currentBody()->gameObject().name(), c.body);
            EXPECT_EQ(p->currentFrontFoot()->gameObject().name(), c.foot);
            EXPECT_TRUE(p->currentHead()->gameObject().activeInHierarchy());
            // Exactly one head and one body show.
            int heads = 0, bodies = 0;
            // Counting over all parts catches an old head or body left showing, which the checks
            // on the current parts would miss.
            for (auto* part : p->parts()) {
                if (!part->gameObject().activeInHierarchy()) continue;
                heads += part->isHead;
                bodies += part->isBody;
            }
            EXPECT_EQ(heads, 1);
            EXPECT_EQ(bodies, 1);
            // Two-segment limbs: the front hand is the lower segment of the arm of this age.
            ASSERT_NE(p->currentFrontHand(), nullptr);
            ASSERT_NE(p->currentBackHand(), nullptr);
            EXPECT_TRUE(p->currentFrontHand()->gameObject().activeInHierarchy());
            EXPECT_TRUE(p->currentFrontHand()->gameObject().parent()->GetComponent<ObjectPartController>()->isPartOfArm);
            EXPECT_TRUE(p->currentBackHand()->gameObject().activeInHierarchy());
        }
    }
}

TEST_F(PersonTest, SensitivePartsFollowTheNuditySetting) {
    ObjectController* p = Person(19, 30);
    auto* nudity = p->GetComponent<NudityController>();
    ASSERT_NE(nudity, nullptr);
    ASSERT_EQ(nudity->sensitives().size(), 1u);
    ObjectPartController* mark = nudity->sensitives()[0];
    nudity->SetNudity(false);
    EXPECT_FALSE(mark->gameObject().activeInHierarchy());
    p->SetCurrentAge(31);  // an age change does not bring it back
    // activeSelf reads the mark's own switch, so a hidden parent cannot make this pass by itself.
    EXPECT_FALSE(mark->gameObject().activeSelf());
    nudity->SetNudity(true);
    EXPECT_TRUE(mark->gameObject().activeInHierarchy());
}

// A round trip with no frame in between: both calls must take effect at once, and showing the legs
// must bring back foot and shadow without a new age being set.
TEST_F(PersonTest, HidingTheLegsHidesFeetAndShadowAndKeepsTheHead) {
    ObjectController* p = Person(347, 30);
    ASSERT_EQ(p->shadows().size(), 1u);
    p->SetHideLegs(true);
    EXPECT_FALSE(p->currentFrontFoot()->gameObject().activeInHierarchy());
    EXPECT_FALSE(p->shadows()[0]->gameObject().activeInHierarchy());
    EXPECT_TRUE(p->currentHead()->gameObject().activeInHierarchy());
    p->SetHideLegs(false);
    EXPECT_TRUE(p->currentFrontFoot()->gameObject().activeInHierarchy());
    EXPECT_TRUE(p->shadows()[0]->gameObject().activeInHierarchy());
}

// Builds the record ChangeClothing takes: a piece's id and, one level deep, the items inside it.
// Tree(198, {31, 33}) is a backpack holding two items; Tree(0) stands for no piece and empties a
// slot.
ContainedInfo Tree(int id, std::vector<int> items = {}) {
    ContainedInfo t{id, {}};
    for (int i : items) t.contained.push_back(ContainedInfo{i, {}});
    return t;
}

// Takes each slot through a full cycle: empty, created, asked for again, removed, created,
// replaced, removed. Each expected code depends on what the step before left in the slot, so the
// order matters.
TEST_F(PersonTest, EachSlotAnswersCreatedRemovedReplacedAndUnchanged) {
    // slot, a piece for it, another piece for it
    struct Case {
        int slot, piece, other;
        const char* bodyPart;
    };
    const Case cases[] = {{0, 601, 601, "head_adult"},  {1, 712, 712, "body_adult"}, {2, 602, 602, "front_foot_adult"},
                          {3, 602, 602, "back_foot_adult"}, {4, 603, 603, "body_adult"}, {5, 198, 198, "body_adult"},
                          {6, 604, 604, "body_adult"}};
    ObjectController* p = Person(347, 30);
    auto* clothing = p->GetComponent<ClothingController>();
    ASSERT_NE(clothing, nullptr);
    for (auto& c : cases) {
        SCOPED_TRACE(c.slot);
        ContainedInfo piece = Tree(c.piece);
        // Null on an empty slot has nothing to take off, so it is no change; on a filled slot, at
        // the end of the row, it answers kRemoved.
        EXPECT_EQ(clothing->ChangeClothing(c.slot, nullptr), ClothingController::kUnchanged);
        EXPECT_EQ(clothing->ChangeClothing(c.slot, &piece), ClothingController::kCreated);
        ObjectController* worn = clothing->GetWearable(c.slot);
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->gameObject().parent()->name(), c.bodyPart);
        EXPECT_EQ(clothing->FindIndex(worn), c.slot);
        EXPECT_EQ(worn->currentAge(), 30);
        EXPECT_EQ(clothing->ChangeClothing(c.slot, &piece), ClothingController::kUnchanged);
        EXPECT_EQ(clothing->GetWearable(c.slot), worn);
        ContainedInfo empty = Tree(0);
        EXPECT_EQ(clothing->ChangeClothing(c.slot, &empty), ClothingController::kRemoved);
        EXPECT_EQ(clothing->GetWearable(c.slot), nullptr);
        EXPECT_EQ(clothing->ChangeClothing(c.slot, &piece), ClothingController::kCreated);
        // A different id (a used or other piece) replaces the worn one.
        ContainedInfo other = Tree(c.other == c.piece ? 33 : c.other);
        // A row whose two ids are equal uses 33 as the other piece, since the same id would answer
        // kUnchanged: slot 0 goes from 601 to 33.
        EXPECT_EQ(clothing->ChangeClothing(c.slot, &other), ClothingController::kReplaced);
        EXPECT_EQ(clothing->GetWearable(c.slot)->id(), other.objectId);
        EXPECT_EQ(clothing->ChangeClothing(c.slot, nullptr), ClothingController::kRemoved);
    }
}

// Each frame every worn piece draws at its slot's offset above the part it belongs over, through a piece
// replaced by another, taken off, worn again (a pooled instance) and a slot left empty.
TEST_F(PersonTest, EveryWornPieceDrawsAboveItsPartThroughChangesOfItsSlot) {
    struct Case {
        int slot, piece;
        bool hangs;  // over the part it hangs on (else over the body)
    };
    const Case cases[] = {{0, 601, true},  {1, 712, false}, {2, 602, true}, {3, 602, true},
                          {4, 603, false}, {5, 198, false}, {6, 604, false}};
    ObjectController* p = Person(347, 30);
    auto* clothing = p->GetComponent<ClothingController>();
    ASSERT_NE(clothing, nullptr);
    // Compares the orders of piece and part within one frame, so it is called after a Step(). For
    // slot 0 the offset is 1000, so a head at order 5 expects the hat at 1005. A failed ASSERT
    // leaves only the lambda, and the row goes on.
    auto expectAbove = [&](const Case& c, const char* when) {
        ObjectController* worn = clothing->GetWearable(c.slot);
        ASSERT_NE(worn, nullptr) << when;
        ASSERT_NE(worn->sortController(), nullptr) << when;
        const ObjectPartController* part =
            c.hangs ? worn->gameObject().parent()->GetComponent<ObjectPartController>() : p->currentBody();
        ASSERT_NE(part, nullptr) << when;
        EXPECT_TRUE(worn->sortController()->overriden()) << when;
        EXPECT_EQ(worn->sortController()->order(),
                  part->renderer()->sortingOrder + ClothingController::SlotOrderOffset(c.slot))
            << when;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ContainedInfo piece = Tree(c.piece), other = Tree(33), empty = Tree(0);
        clothing->ChangeClothing(c.slot, &piece);
        Step();
        expectAbove(c, "worn");
        // A Ref, not a raw pointer: the piece leaves the slot on the next line, and the Ref reads
        // as empty should the object be destroyed before it is looked at again.
        const engine::Ref<ObjectController> first(clothing->GetWearable(c.slot));
        ASSERT_EQ(clothing->ChangeClothing(c.slot, &other), ClothingController::kReplaced);
        Step();
        expectAbove(c, "replaced");
        ASSERT_EQ(clothing->ChangeClothing(c.slot, &empty), ClothingController::kRemoved);
        Step();
        EXPECT_EQ(clothing->GetWearable(c.slot), nullptr);
        // The same id as at the start of the row, so the pool may give back the very instance worn
        // first, which then needs the slot's order anew.
        ASSERT_EQ(clothing->ChangeClothing(c.slot, &piece), ClothingController::kCreated);
        Step();
        expectAbove(c, "worn again");
        // The first piece, off the person, keeps no order of the slot's.
        if (auto* f = first.get(); f && f != clothing->GetWearable(c.slot) && f->sortController()) {
            // Reached only if the first piece still exists and is not the one worn again, since
            // that one rightly carries the slot's order.
            EXPECT_FALSE(f->sortController()->overriden());
        }
        ASSERT_EQ(clothing->ChangeClothing(c.slot, nullptr), ClothingController::kRemoved);
        Step();
    }
}

// Contents count as part of the piece: the id stays 198 throughout, yet one more item makes
// ChangeClothing swap the whole backpack, and the count goes from 2 to 3.
TEST_F(PersonTest, ABackpackWhoseContentsChangedIsReplacedWhole) {
    ObjectController* p = Person(19, 30);
    auto* clothing = p->GetComponent<ClothingController>();
    ContainedInfo pack = Tree(198, {31, 33});
    EXPECT_EQ(clothing->ChangeClothing(5, &pack), ClothingController::kCreated);
    ObjectController* first = clothing->GetWearable(5);
    EXPECT_EQ(first->container()->containCount(), 2);
    EXPECT_EQ(clothing->ChangeClothing(5, &pack), ClothingController::kUnchanged);
    EXPECT_TRUE(clothing->HasContainable());
    ContainedInfo more = Tree(198, {31, 33, 40});
    EXPECT_EQ(clothing->ChangeClothing(5, &more), ClothingController::kReplaced);
    EXPECT_EQ(clothing->GetWearable(5)->container()->containCount(), 3);
    ContainedInfo emptyPack = Tree(198);
    clothing->ChangeClothing(5, &emptyPack);
    EXPECT_TRUE(clothing->HasContainable());  // an empty backpack still counts
}

TEST_F(PersonTest, BadSlotsAndUnknownPiecesChangeNothing) {
    ObjectController* p = Person(347, 30);
    auto* clothing = p->GetComponent<ClothingController>();
    engine::LogCapture log;
    ContainedInfo hat = Tree(601);
    // The tables above use slots 0 to 6, so 7 is the first index past them.
    EXPECT_EQ(clothing->ChangeClothing(7, &hat), ClothingController::kUnchanged);
    EXPECT_TRUE(log.Contains("Unrecognized clothing index 7"));
    ContainedInfo unknown = Tree(999);
    // Nothing was worn and nothing could be made, so the slot is as before. With the hat on, the
    // same failure below answers kRemoved: the hat comes off though nothing takes its place.
    EXPECT_EQ(clothing->ChangeClothing(0, &unknown), ClothingController::kUnchanged);
    EXPECT_TRUE(log.Contains("Cannot create new object"));
    clothing->ChangeClothing(0, &hat);
    EXPECT_EQ(clothing->ChangeClothing(0, &unknown), ClothingController::kRemoved);
    EXPECT_EQ(clothing->GetWearable(0), nullptr);
    EXPECT_EQ(clothing->GetWearable(7), nullptr);
    // An object that is not worn, here the wearer itself, has no slot and gives -1.
    EXPECT_EQ(clothing->FindIndex(p), -1);
}

TEST_F(PersonTest, WornPiecesFollowTheWearer) {
    ObjectController* p = Person(347, 0);
    auto* clothing = p->GetComponent<ClothingController>();
    ContainedInfo hat = Tree(601), coat = Tree(712);
    clothing->ChangeClothing(0, &hat);
    clothing->ChangeClothing(1, &coat);
    EXPECT_EQ(clothing->GetWearable(0)->gameObject().parent()->name(), "head_baby");
    // Growing up moves the hat to the new head.
    p->SetCurrentAge(30);
    EXPECT_EQ(clothing->GetWearable(0)->gameObject().parent()->name(), "head_adult");
    // Walking makes the pieces move; standing makes them held.
    p->SetAnimationType(EAnimType::moving);
    EXPECT_EQ(clothing->GetWearable(1)->currentAnimType(), EAnimType::moving);
    p->SetAnimationType(EAnimType::eating);
    EXPECT_EQ(clothing->GetWearable(1)->currentAnimType(), EAnimType::held);
    // The hat draws over the head, the coat two orders over the body.
    Step();
    // Fetched after the growth, so the hat is compared with the adult head it now hangs on.
    auto* head = p->currentHead()->renderer();
    // Both numbers are slot offsets: 1000 for slot 0 over the head, 2 for slot 1 over the body.
    // With the body at order 10 the coat is due at 12.
    EXPECT_EQ(clothing->GetWearable(0)->sortController()->order(), head->sortingOrder + 1000);
    EXPECT_EQ(clothing->GetWearable(1)->sortController()->order(), p->currentBody()->renderer()->sortingOrder + 2);
    // Worn coat shows its worn look only.
    auto* coatObj = clothing->GetWearable(1);
    // Both looks sit under the one coat object; the enabled flags of their renderers tell which
    // one shows.
    auto* worn = coatObj->gameObject().FindDescendant("coat_worn")->GetComponent<engine::SpriteRenderer>();
    auto* lying = coatObj->gameObject().FindDescendant("coat_default")->GetComponent<engine::SpriteRenderer>();
    EXPECT_TRUE(worn->enabled());
    EXPECT_FALSE(lying->enabled());
    clothing->Clear();
    EXPECT_EQ(clothing->GetWearable(1), nullptr);
}

// The look is switched while the slot is empty and shows once the pack is put on again; a pack
// worn during SetPremiumLook is not covered.
TEST_F(PersonTest, APremiumVisualShowsOnlyWhenWornWithThePremiumLook) {
    ObjectController* p = Person(347, 30);
    auto* clothing = p->GetComponent<ClothingController>();
    ContainedInfo pack = Tree(198);
    clothing->ChangeClothing(5, &pack);
    auto* star = clothing->GetWearable(5)->gameObject().FindDescendant("premium_star");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->activeSelf());
    clothing->ChangeClothing(5, nullptr);
    clothing->SetPremiumLook(true);
    clothing->ChangeClothing(5, &pack);
    // Looked up again, as the second pack need not be the instance worn before.
    star = clothing->GetWearable(5)->gameObject().FindDescendant("premium_star");
    EXPECT_TRUE(star->activeSelf());
}

}  // namespace
