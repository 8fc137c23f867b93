// The item rule tables, row by row, and the lookups that read them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tutorial/engine/GameItem.h"

using namespace game;
using G = GameItem;

namespace {

using Rows = std::vector<std::pair<G, G>>;

// Equal sizes together with a match for each expected row mean the table has no extra entries, so
// adding a rule to a table requires a row here too. A missing key ends this helper at once but not
// the calling test, and the name tells the tables apart in the output.
void ExpectTable(const GameItemHelpers::ItemMap& table, const Rows& rows, const char* name) {
    EXPECT_EQ(table.size(), rows.size()) << name;
    for (auto [k, v] : rows) {
        auto it = table.find(k);
        ASSERT_NE(it, table.end()) << name << " lacks " << ToId(k);
        EXPECT_EQ(ToId(it->second), ToId(v)) << name << " " << ToId(k);
    }
}

TEST(GameItemTables, EveryTableHoldsExactlyItsRows) {
    // Fatal, since the at() calls below would throw out of the test on a missing key.
    ASSERT_EQ(GameItemHelpers::gameItemToClothingSlot.size(), 2u);
    EXPECT_EQ(GameItemHelpers::gameItemToClothingSlot.at(G::SealskinCoat), 1);
    EXPECT_EQ(GameItemHelpers::gameItemToClothingSlot.at(G::Backpack), 5);

    ExpectTable(GameItemHelpers::fullContainerGameItemToEmptyContainerGameItem, {{G::BasketOfSoil, G::Basket}},
                "empty container");
    ExpectTable(GameItemHelpers::contentFromFullContainer, {{G::BasketOfSoil, G::FertileSoilPile}}, "content");
    ExpectTable(GameItemHelpers::fullContainerFromFillingGameItem, {{G::FertileSoilPile, G::BasketOfSoil}},
                "full container");

    // An empty row list is an expectation of its own: the tool is known, but no target changes it.
    // SharpStone has one here and Stone has one in the target table. Removing such an entry would
    // turn the lookup's false into a KeyNotFound.
    const std::vector<std::tuple<G, Rows>> newTool{
        {G::Stone, {{G::BigHardRock, G::SharpStone}}},
        {G::SharpStone, {}},
        {G::ReedBundle, {{G::ReedBundle, G::Empty}, {G::HarvestedTule, G::Empty}}},
        {G::CarrotSeedHead, {{G::DeepTilledRow, G::Empty}}},
        {G::BowlOfWater, {{G::DryPlantedCarrots, G::ClayBowl}}}};
    const std::vector<std::tuple<G, Rows>> newTarget{
        {G::Stone, {}},
        {G::SharpStone,
         {{G::TuleReeds, G::HarvestedTule}, {G::Burdock, G::DugBurdock}, {G::WildCarrotPlant, G::DugWildCarrot},
          {G::SeedingWildCarrot, G::DugWildCarrot}}},
        {G::ReedBundle, {{G::ReedBundle, G::Basket}, {G::HarvestedTule, G::TuleStumpsWithBasket}}},
        {G::CarrotSeedHead, {{G::DeepTilledRow, G::DryPlantedCarrots}}},
        {G::BowlOfWater, {{G::DryPlantedCarrots, G::WetPlantedCarrots}}}};
    // Both tables must list the same five tools, because using a tool asks each of them. The size
    // check catches a sixth tool, which the loop over the expected rows would not notice.
    for (auto [table, rows, name] : {std::tuple{&GameItemHelpers::toolAndTargetToNewTool, &newTool, "new tool"},
                                     std::tuple{&GameItemHelpers::toolAndTargetToNewTarget, &newTarget, "new target"}}) {
        EXPECT_EQ(table->size(), 5u) << name;
        for (auto& [tool, inner] : *rows) {
            ASSERT_TRUE(table->count(tool)) << name << " lacks tool " << ToId(tool);
            ExpectTable(table->at(tool), inner, name);
        }
    }

    const std::vector<std::tuple<SkinTone, HumanGender, int>> persons{
        {SkinTone::Light, HumanGender::Female, 1628}, {SkinTone::Medium, HumanGender::Male, 347},
        {SkinTone::Medium, HumanGender::Female, 19},  {SkinTone::Dark, HumanGender::Male, 354},
        {SkinTone::Dark, HumanGender::Female, 351},   {SkinTone::Darkest, HumanGender::Male, 1629},
        {SkinTone::Asian, HumanGender::Female, 10046}, {SkinTone::Tovan, HumanGender::Male, 10045}};
    // Counting the inner rows catches an additional person that the lookups below would miss.
    // There are 8 rows for 6 skin tones, since only Medium and Dark have both genders.
    size_t personRows = 0;
    for (auto& [tone, inner] : GameItemHelpers::raceAndGenderToDisplayId) personRows += inner.size();
    EXPECT_EQ(personRows, persons.size());
    EXPECT_EQ(GameItemHelpers::raceAndGenderToDisplayId.size(), 6u);
    for (auto [tone, gender, id] : persons)
        EXPECT_EQ(GameItemHelpers::raceAndGenderToDisplayId.at(tone).at(gender), id);

    ExpectTable(GameItemHelpers::plantToPlantContent,
                {{G::GooseberryBush, G::Gooseberry}, {G::WildOnionPlant, G::WildOnion}, {G::BananaTree, G::Banana},
                 {G::FruitingBarrelCactus, G::CactusFruit}, {G::SeedingWildCarrot, G::CarrotSeedHead},
                 {G::DugBurdock, G::BurdockRoot}},
                "plant content");
    // Compare with the plant content above: GooseberryBush and BananaTree yield something but have
    // no row here, so they stay unchanged after picking. An Empty value means that the plant
    // disappears, which is different from having no row.
    ExpectTable(GameItemHelpers::pickedPlantNewPlantState,
                {{G::WildOnionPlant, G::Empty}, {G::FruitingBarrelCactus, G::BarrelCactus},
                 {G::SeedingWildCarrot, G::WildCarrotPlant}, {G::DugBurdock, G::Empty}},
                "plant state");
    ExpectTable(GameItemHelpers::pickedUpObjectToNewObject,
                {{G::DugBurdock, G::BurdockRoot}, {G::DugWildCarrot, G::WildCarrot}, {G::WildOnionPlant, G::WildOnion},
                 {G::HarvestedTule, G::ReedBundle}, {G::TuleStumpsWithBasket, G::Basket}},
                "picked up");
    // Only two of the five objects that transform when picked up leave something behind. The other
    // three have no row, and their cell is cleared.
    ExpectTable(GameItemHelpers::pickedUpObjectToNewObjectOnGround,
                {{G::HarvestedTule, G::TuleStumps}, {G::TuleStumpsWithBasket, G::TuleStumps}}, "on ground");
    // This one is a list, so the comparison covers the order as well as the members.
    EXPECT_EQ(GameItemHelpers::midPointOffsetItems,
              (std::vector<G>{G::BananaTree, G::FruitingBarrelCactus, G::TuleReeds}));

    const std::vector<std::pair<G, int>> food{{G::Gooseberry, 3}, {G::BurdockRoot, 7}, {G::Carrot, 5},
                                              {G::CactusFruit, 8},  {G::WildCarrot, 5},  {G::WildOnion, 4}};
    // Banana is a plant's yield without a row in this table, so eating one fails in the lookup.
    EXPECT_EQ(GameItemHelpers::foodStoreAdditions.size(), food.size());
    for (auto [item, points] : food) EXPECT_EQ(GameItemHelpers::foodStoreAdditions.at(item), points);
}

TEST(GameItemTables, TheEnumerationHasItsFortyFourIds) {
    // Compared as a sequence: AllGameItems has to return the ids in this ascending order. A new
    // item needs its id inserted at the right place, not just appended.
    const std::vector<int> ids{0,   30,  31,  32,  33,  34,  36,  39,  40,  121,  122,  123,  124,  198,  213,
                               227, 235, 292, 336, 382, 395, 396, 399, 400, 402,  404,  575,  712,  761,  763,
                               768, 804, 805, 806, 807, 808, 1101, 1645, 1649, 1660, 1662, 1927, 2142, 2143};
    std::vector<int> have;
    for (G g : AllGameItems()) have.push_back(ToId(g));
    EXPECT_EQ(have, ids);
}

TEST(GameItemLookups, AnswerOrFailWithKeyNotFound) {
    EXPECT_EQ(GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(HumanGender::Female, SkinTone::Asian), 10046);
    EXPECT_EQ(GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(HumanGender::Male, SkinTone::Tovan), 10045);
    EXPECT_EQ(GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(HumanGender::Male, SkinTone::Medium), 347);
    // Light exists in the table but only for Female, so a missing inner row raises just as a
    // missing outer one would.
    EXPECT_THROW(GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(HumanGender::Male, SkinTone::Light), KeyNotFound);

    // The tool and its target are judged separately. SharpStone on TuleReeds changes only the
    // target, and Stone on BigHardRock changes only the tool.
    EXPECT_FALSE(GameItemHelpers::ShouldTransformTool(G::SharpStone, G::TuleReeds));
    EXPECT_TRUE(GameItemHelpers::ShouldTransformTarget(G::SharpStone, G::TuleReeds));
    EXPECT_TRUE(GameItemHelpers::ShouldTransformTool(G::Stone, G::BigHardRock));
    EXPECT_FALSE(GameItemHelpers::ShouldTransformTarget(G::Stone, G::BigHardRock));
    // An unknown tool raises, while a known tool with an unlisted target answers false. Callers
    // can ask about targets freely but must pass an item that is a tool.
    EXPECT_THROW(GameItemHelpers::ShouldTransformTool(G::Basket, G::Stone), KeyNotFound);
    EXPECT_THROW(GameItemHelpers::ShouldTransformTarget(G::Basket, G::Stone), KeyNotFound);
    // The lookup for the result has no fallback to the unchanged tool, so ShouldTransformTool has
    // to be asked first.
    EXPECT_THROW(GameItemHelpers::GetToolTransformation(G::SharpStone, G::TuleReeds), KeyNotFound);

    // Empty is a real result here: the bundle is used up, and the pair leaves a Basket as the new
    // target.
    EXPECT_EQ(GameItemHelpers::GetToolTransformation(G::ReedBundle, G::ReedBundle), G::Empty);
    EXPECT_EQ(GameItemHelpers::GetToolTargetTransformation(G::ReedBundle, G::ReedBundle), G::Basket);

    EXPECT_FALSE(GameItemHelpers::PickedPlantShouldTransform(G::GooseberryBush));
    EXPECT_TRUE(GameItemHelpers::PickedPlantShouldDisappear(G::WildOnionPlant));
    EXPECT_TRUE(GameItemHelpers::PickedPlantShouldDisappear(G::DugBurdock));
    EXPECT_FALSE(GameItemHelpers::PickedPlantShouldDisappear(G::FruitingBarrelCactus));
    // A bush without a state row is reported as not disappearing rather than as an error, so this
    // question may be put before the one about transforming.
    EXPECT_FALSE(GameItemHelpers::PickedPlantShouldDisappear(G::GooseberryBush));
    // Asking for the new state of a plant that keeps its old one raises, which makes
    // PickedPlantShouldTransform the required check beforehand.
    EXPECT_THROW(GameItemHelpers::PickedPlantTransform(G::GooseberryBush), KeyNotFound);

    // DugBurdock turns into something else in the hand but has no ground row, so the answer is
    // false although the object does transform.
    EXPECT_FALSE(GameItemHelpers::PickedUpObjectShouldLeaveObject(G::DugBurdock));
    EXPECT_EQ(GameItemHelpers::PickedUpObjectTransform(G::HarvestedTule), G::ReedBundle);
    EXPECT_EQ(GameItemHelpers::PickedUpObjectGroundTransform(G::HarvestedTule), G::TuleStumps);
    // Stone is picked up as it is and has no row. The transform does not return its argument in
    // that case.
    EXPECT_THROW(GameItemHelpers::PickedUpObjectTransform(G::Stone), KeyNotFound);

    EXPECT_TRUE(GameItemHelpers::MidPointOffset(G::TuleReeds));
    EXPECT_FALSE(GameItemHelpers::MidPointOffset(G::TuleStumps));
    // Food without points is an error and not zero.
    EXPECT_THROW(GameItemHelpers::GetFoodStoreAddition(G::Banana), KeyNotFound);
    EXPECT_EQ(GameItemHelpers::GetClothingSlotIndexForItem(G::SealskinCoat), 1);
    EXPECT_THROW(GameItemHelpers::GetClothingSlotIndexForItem(G::Basket), KeyNotFound);
    // The three container lookups fit together: BasketOfSoil splits into Basket and
    // FertileSoilPile, and the pile leads back to BasketOfSoil.
    EXPECT_EQ(GameItemHelpers::GetEmptyContainer(G::BasketOfSoil), G::Basket);
    EXPECT_EQ(GameItemHelpers::GetContentFromFullContainer(G::BasketOfSoil), G::FertileSoilPile);
    EXPECT_EQ(GameItemHelpers::GetFullContainerFromFillingGameItem(G::FertileSoilPile), G::BasketOfSoil);
    EXPECT_THROW(GameItemHelpers::GetItemFromPlant(G::Stone), KeyNotFound);
}

}  // namespace
