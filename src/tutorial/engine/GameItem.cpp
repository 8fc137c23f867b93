/*
 * Answers every rule question by a lookup in constant tables, without computing or changing
 * anything. The lookups fall into two kinds: yes/no questions, which test whether a row exists,
 * and value questions, which demand the row and throw without one. A caller therefore asks the
 * matching Should question first and fetches the result only on true. The tool questions work on
 * nested tables, keyed by the held object and then by its target, and throw even for the yes/no
 * form when the held object has no outer row. G::Empty as a result is a real answer, meaning
 * nothing remains, and differs from a missing row.
 */
#include "tutorial/engine/GameItem.h"

#include <algorithm>

namespace game {

using G = GameItem;

// The list is written by hand, so a new enumerator must be added here too, at its declared
// position. It is built on the first call, and callers share that one vector by reference.
const std::vector<GameItem>& AllGameItems() {
    static const std::vector<GameItem> all{
        G::Empty, G::GooseberryBush, G::Gooseberry, G::BigHardRock, G::Stone, G::SharpStone, G::SeedingWildCarrot,
        G::DugWildCarrot, G::WildCarrot, G::TuleReeds, G::TuleStumps, G::HarvestedTule, G::ReedBundle, G::Backpack,
        G::DeepTilledRow, G::Straw, G::ClayBowl, G::Basket, G::BasketOfSoil, G::BowlOfWater, G::CarrotSeedHead,
        G::DryPlantedCarrots, G::WetPlantedCarrots, G::CarrotRow, G::Carrot, G::WildCarrotPlant, G::DomesticSheep,
        G::SealskinCoat, G::BarrelCactus, G::FruitingBarrelCactus, G::CactusFruit, G::Burdock, G::WildOnionPlant,
        G::DugBurdock, G::BurdockRoot, G::WildOnion, G::FertileSoilPile, G::BeaglePuppy, G::PoodlePuppy, G::Beagle,
        G::Poodle, G::TuleStumpsWithBasket, G::BananaTree, G::Banana};
    return all;
}

const std::map<GameItem, int32_t> GameItemHelpers::gameItemToClothingSlot{{G::SealskinCoat, 1}, {G::Backpack, 5}};

// This table and the next two describe the same containers and must grow together. BasketOfSoil
// splits into Basket and FertileSoilPile, and FertileSoilPile leads back to BasketOfSoil. The last
// one is keyed by the filling alone, so a filling can belong to just one full container.
const GameItemHelpers::ItemMap GameItemHelpers::fullContainerGameItemToEmptyContainerGameItem{
    {G::BasketOfSoil, G::Basket}};
const GameItemHelpers::ItemMap GameItemHelpers::contentFromFullContainer{{G::BasketOfSoil, G::FertileSoilPile}};
const GameItemHelpers::ItemMap GameItemHelpers::fullContainerFromFillingGameItem{
    {G::FertileSoilPile, G::BasketOfSoil}};

// What the held object becomes. The empty row for SharpStone is needed: it makes
// ShouldTransformTool answer false, where a missing row would throw. Keep the outer keys equal to
// those of toolAndTargetToNewTarget.
const GameItemHelpers::ToolMap GameItemHelpers::toolAndTargetToNewTool{
    {G::Stone, {{G::BigHardRock, G::SharpStone}}},
    {G::SharpStone, {}},
    {G::ReedBundle, {{G::ReedBundle, G::Empty}, {G::HarvestedTule, G::Empty}}},
    {G::CarrotSeedHead, {{G::DeepTilledRow, G::Empty}}},
    {G::BowlOfWater, {{G::DryPlantedCarrots, G::ClayBowl}}},
};

// What the target becomes in the same action. BowlOfWater on DryPlantedCarrots gives
// WetPlantedCarrots here and ClayBowl in the tool table; Stone on BigHardRock changes the tool
// alone, hence its empty row here.
const GameItemHelpers::ToolMap GameItemHelpers::toolAndTargetToNewTarget{
    {G::Stone, {}},
    {G::SharpStone,
     {{G::TuleReeds, G::HarvestedTule},
      {G::Burdock, G::DugBurdock},
      {G::WildCarrotPlant, G::DugWildCarrot},
      {G::SeedingWildCarrot, G::DugWildCarrot}}},
    {G::ReedBundle, {{G::ReedBundle, G::Basket}, {G::HarvestedTule, G::TuleStumpsWithBasket}}},
    {G::CarrotSeedHead, {{G::DeepTilledRow, G::DryPlantedCarrots}}},
    {G::BowlOfWater, {{G::DryPlantedCarrots, G::WetPlantedCarrots}}},
};

// Not every pair has a person object: Light with Male, for example, passes the outer lookup and
// throws at the inner one.
const std::map<SkinTone, std::map<HumanGender, int32_t>> GameItemHelpers::raceAndGenderToDisplayId{
    {SkinTone::Light, {{HumanGender::Female, 1628}}},
    {SkinTone::Medium, {{HumanGender::Male, 347}, {HumanGender::Female, 19}}},
    {SkinTone::Dark, {{HumanGender::Male, 354}, {HumanGender::Female, 351}}},
    {SkinTone::Darkest, {{HumanGender::Male, 1629}}},
    {SkinTone::Asian, {{HumanGender::Female, 10046}}},
    {SkinTone::Tovan, {{HumanGender::Male, 10045}}},
};

const GameItemHelpers::ItemMap GameItemHelpers::plantToPlantContent{
    {G::GooseberryBush, G::Gooseberry},          {G::WildOnionPlant, G::WildOnion},
    {G::BananaTree, G::Banana},                  {G::FruitingBarrelCactus, G::CactusFruit},
    {G::SeedingWildCarrot, G::CarrotSeedHead},   {G::DugBurdock, G::BurdockRoot},
};

// Plants that yield something but have no row here, such as GooseberryBush and BananaTree, stay as
// they are after picking.
const GameItemHelpers::ItemMap GameItemHelpers::pickedPlantNewPlantState{
    {G::WildOnionPlant, G::Empty},
    {G::FruitingBarrelCactus, G::BarrelCactus},
    {G::SeedingWildCarrot, G::WildCarrotPlant},
    {G::DugBurdock, G::Empty},
};

// What arrives in the hand when it differs from the object on the ground. HarvestedTule becomes
// ReedBundle in the hand, while pickedUpObjectToNewObjectOnGround leaves TuleStumps on its cell.
const GameItemHelpers::ItemMap GameItemHelpers::pickedUpObjectToNewObject{
    {G::DugBurdock, G::BurdockRoot},       {G::DugWildCarrot, G::WildCarrot},
    {G::WildOnionPlant, G::WildOnion},     {G::HarvestedTule, G::ReedBundle},
    {G::TuleStumpsWithBasket, G::Basket},
};

const std::vector<GameItem> GameItemHelpers::midPointOffsetItems{G::BananaTree, G::FruitingBarrelCactus,
                                                                 G::TuleReeds};

const std::map<GameItem, int32_t> GameItemHelpers::foodStoreAdditions{
    {G::Gooseberry, 3}, {G::BurdockRoot, 7}, {G::Carrot, 5}, {G::CactusFruit, 8}, {G::WildCarrot, 5}, {G::WildOnion, 4},
};

const GameItemHelpers::ItemMap GameItemHelpers::pickedUpObjectToNewObjectOnGround{
    {G::HarvestedTule, G::TuleStumps},
    {G::TuleStumpsWithBasket, G::TuleStumps},
};

namespace {

// Returns a reference into the table, so nested calls walk a two-level table without copying the
// inner map.
template <typename M, typename K>
const typename M::mapped_type& At(const M& table, const K& key) {
    auto it = table.find(key);
    if (it == table.end()) throw KeyNotFound();
    return it->second;
}

template <typename M, typename K>
bool Has(const M& table, const K& key) {
    return table.find(key) != table.end();
}

}  // namespace

int32_t GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(HumanGender gender, SkinTone skinTone) {
    return At(At(raceAndGenderToDisplayId, skinTone), gender);
}
int32_t GameItemHelpers::GetClothingSlotIndexForItem(GameItem gameItem) { return At(gameItemToClothingSlot, gameItem); }
GameItem GameItemHelpers::GetEmptyContainer(GameItem gameItem) {
    return At(fullContainerGameItemToEmptyContainerGameItem, gameItem);
}
GameItem GameItemHelpers::GetContentFromFullContainer(GameItem gameItem) {
    return At(contentFromFullContainer, gameItem);
}
GameItem GameItemHelpers::GetFullContainerFromFillingGameItem(GameItem gameItem) {
    return At(fullContainerFromFillingGameItem, gameItem);
}
GameItem GameItemHelpers::GetItemFromPlant(GameItem plant) { return At(plantToPlantContent, plant); }
// Uses find directly because a plant without a row must give false, not throw: BananaTree gives
// false, WildOnionPlant true.
bool GameItemHelpers::PickedPlantShouldDisappear(GameItem plant) {
    auto it = pickedPlantNewPlantState.find(plant);
    return it != pickedPlantNewPlantState.end() && it->second == G::Empty;
}
bool GameItemHelpers::ShouldTransformTool(GameItem heldObject, GameItem toolTarget) {
    return Has(At(toolAndTargetToNewTool, heldObject), toolTarget);
}
GameItem GameItemHelpers::GetToolTransformation(GameItem heldObject, GameItem toolTarget) {
    return At(At(toolAndTargetToNewTool, heldObject), toolTarget);
}
bool GameItemHelpers::ShouldTransformTarget(GameItem heldObject, GameItem toolTarget) {
    return Has(At(toolAndTargetToNewTarget, heldObject), toolTarget);
}
GameItem GameItemHelpers::GetToolTargetTransformation(GameItem heldObject, GameItem toolTarget) {
    return At(At(toolAndTargetToNewTarget, heldObject), toolTarget);
}
// Also true for plants whose new state is G::Empty, so a caller that treats removal differently
// has to ask PickedPlantShouldDisappear as well.
bool GameItemHelpers::PickedPlantShouldTransform(GameItem pickedPlant) {
    return Has(pickedPlantNewPlantState, pickedPlant);
}
GameItem GameItemHelpers::PickedPlantTransform(GameItem pickedPlant) { return At(pickedPlantNewPlantState, pickedPlant); }
bool GameItemHelpers::PickedUpObjectShouldTransform(GameItem objectCtlId) {
    return Has(pickedUpObjectToNewObject, objectCtlId);
}
GameItem GameItemHelpers::PickedUpObjectTransform(GameItem objectCtlId) {
    return At(pickedUpObjectToNewObject, objectCtlId);
}
bool GameItemHelpers::PickedUpObjectShouldLeaveObject(GameItem objectCtlId) {
    return Has(pickedUpObjectToNewObjectOnGround, objectCtlId);
}
GameItem GameItemHelpers::PickedUpObjectGroundTransform(GameItem objectCtlId) {
    return At(pickedUpObjectToNewObjectOnGround, objectCtlId);
}
bool GameItemHelpers::MidPointOffset(GameItem objectControllerId) {
    return std::find(midPointOffsetItems.begin(), midPointOffsetItems.end(), objectControllerId) !=
           midPointOffsetItems.end();
}
// An item without a row throws; it does not count as food worth 0.
int32_t GameItemHelpers::GetFoodStoreAddition(GameItem gameItem) { return At(foodStoreAdditions, gameItem); }

}  // namespace game
