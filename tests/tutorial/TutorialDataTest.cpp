// The data set the tutorial relies on: every object id of its tables and person table is a kind of the
// catalogue, drawn and named in both languages, with the flags the lessons' gestures depend on.
#include <gtest/gtest.h>

#include <set>

#include "core/CultureManager.h"
#include "engine/Graphics.h"
#include "engine/Localization.h"
#include "tutorial/engine/GameItem.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class TutorialData : public ObjectsScene {};

std::set<int> TutorialIds() {
    std::set<int> ids;
    for (GameItem g : AllGameItems())
        if (g != GameItem::Empty) ids.insert(ToId(g));
    for (auto& [tone, inner] : GameItemHelpers::raceAndGenderToDisplayId)
        for (auto& [gender, id] : inner) ids.insert(id);
    return ids;
}

TEST_F(TutorialData, EveryIdIsAKindDrawnAndNamedInBothLanguages) {
    auto& loc = engine::Localization::Current();
    for (int id : TutorialIds()) {
        const ObjectRawData* d = manager->GetPrototypeRawData(id);
        ASSERT_NE(d, nullptr) << id;
        ObjectController* o = board->Place(id, {0, 0});
        ASSERT_NE(o, nullptr) << id;
        bool drawn = false;
        for (auto* r : o->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
            drawn = drawn || (r->sprite && r->sprite->texture);
        EXPECT_TRUE(drawn) << id << " has no picture";
        board->Remove(o);
        manager->RecycleObject(o);
        const std::string name = ObjectManager::TrimComments(d->description);
        loc.SetCurrentLanguage("en");
        EXPECT_EQ(CultureManager::Tr::objects(name), name) << id;
        loc.SetCurrentLanguage("zh");
        const std::string zh = CultureManager::Tr::objects(name);
        EXPECT_FALSE(zh.empty()) << id;
        EXPECT_NE(zh, name) << id << " has no Chinese name";
    }
    loc.SetCurrentLanguage("en");
}

TEST_F(TutorialData, TheFlagsTheGesturesDependOn) {
    auto raw = [&](int id) { return manager->GetPrototypeRawData(id); };
    // Foods that are eaten in the lesson fill; the banana only goes into the basket.
    for (int food : {31, 808, 768, 807, 40}) EXPECT_GT(raw(food)->foodValue, 0) << food;
    EXPECT_EQ(raw(2143)->foodValue, 0);
    // The coat is worn as a tunic and holds nothing, so that a tap never prefers the self player.
    EXPECT_EQ(raw(712)->clothing, EClothing::Tunic);
    EXPECT_EQ(raw(712)->numSlots, 0);
    // The baskets hold things and can be lifted; the basket does not block the mother's walks.
    EXPECT_GE(raw(292)->numSlots, 2);
    EXPECT_GE(raw(1927)->numSlots, 1);
    EXPECT_FALSE(raw(292)->permanent);
    EXPECT_FALSE(raw(1927)->permanent);
    EXPECT_FALSE(raw(292)->blocksWalking);
    for (int id : {34, 2143, 395}) EXPECT_TRUE(raw(id)->containable) << id;
    for (int id : {10046, 10045}) EXPECT_TRUE(raw(id)->person) << id;
    EXPECT_FALSE(raw(10046)->male);
    EXPECT_TRUE(raw(10045)->male);
}

}  // namespace
