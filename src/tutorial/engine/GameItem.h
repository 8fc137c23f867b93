#pragma once
// The tutorial's object ids and its fixed rule tables: what a tool, a target or a plant turns into, what a
// picked-up object becomes, what a carried basket holds, how much a food fills, which person object shows a
// spawned player and which clothing slot a garment goes to. The local simulation builds its records from these
// answers; nothing in online play reads them. A lookup of a key the tables lack raises KeyNotFound.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

namespace game {

// Object-catalogue ids of the kinds the tutorial knows.
enum class GameItem : int32_t {
    Empty = 0,
    GooseberryBush = 30,
    Gooseberry = 31,
    BigHardRock = 32,
    Stone = 33,
    SharpStone = 34,
    SeedingWildCarrot = 36,
    DugWildCarrot = 39,
    WildCarrot = 40,
    TuleReeds = 121,
    TuleStumps = 122,
    HarvestedTule = 123,
    ReedBundle = 124,
    Backpack = 198,
    DeepTilledRow = 213,
    Straw = 227,
    ClayBowl = 235,
    Basket = 292,
    BasketOfSoil = 336,
    BowlOfWater = 382,
    CarrotSeedHead = 395,
    DryPlantedCarrots = 396,
    WetPlantedCarrots = 399,
    CarrotRow = 400,
    Carrot = 402,
    WildCarrotPlant = 404,
    DomesticSheep = 575,
    SealskinCoat = 712,
    BarrelCactus = 761,
    FruitingBarrelCactus = 763,
    CactusFruit = 768,
    Burdock = 804,
    WildOnionPlant = 805,
    DugBurdock = 806,
    BurdockRoot = 807,
    WildOnion = 808,
    FertileSoilPile = 1101,
    BeaglePuppy = 1645,
    PoodlePuppy = 1649,
    Beagle = 1660,
    Poodle = 1662,
    TuleStumpsWithBasket = 1927,
    BananaTree = 2142,
    Banana = 2143,
};

// Every value, in declaration order.
const std::vector<GameItem>& AllGameItems();

enum class SkinTone : int32_t { Light = 0, Medium = 1, Dark = 2, Darkest = 3, Asian = 4, Tovan = 5 };
enum class HumanGender : int32_t { Male = 0, Female = 1 };

constexpr int32_t ToId(GameItem item) { return static_cast<int32_t>(item); }
constexpr GameItem ToItem(int32_t id) { return static_cast<GameItem>(id); }

// A lookup of a key that a table does not hold. It carries no message of its own unless the caller gives one.
class KeyNotFound : public std::out_of_range {
public:
    KeyNotFound() : std::out_of_range("") {}
    explicit KeyNotFound(const char* what) : std::out_of_range(what) {}
};

class GameItemHelpers {
public:
    using ItemMap = std::map<GameItem, GameItem>;
    using ToolMap = std::map<GameItem, ItemMap>;

    // ---- the thirteen tables, in declaration order
    static const std::map<GameItem, int32_t> gameItemToClothingSlot;
    static const ItemMap fullContainerGameItemToEmptyContainerGameItem;
    static const ItemMap contentFromFullContainer;
    static const ItemMap fullContainerFromFillingGameItem;
    static const ToolMap toolAndTargetToNewTool;
    static const ToolMap toolAndTargetToNewTarget;
    static const std::map<SkinTone, std::map<HumanGender, int32_t>> raceAndGenderToDisplayId;
    static const ItemMap plantToPlantContent;
    static const ItemMap pickedPlantNewPlantState;
    static const ItemMap pickedUpObjectToNewObject;
    static const std::vector<GameItem> midPointOffsetItems;
    static const std::map<GameItem, int32_t> foodStoreAdditions;
    static const ItemMap pickedUpObjectToNewObjectOnGround;

    // ---- lookups ("fails" raises KeyNotFound)
    static int32_t GetDisplayIdFromGenderAndSkinTone(HumanGender gender, SkinTone skinTone);
    static int32_t GetClothingSlotIndexForItem(GameItem gameItem);
    static GameItem GetEmptyContainer(GameItem gameItem);
    static GameItem GetContentFromFullContainer(GameItem gameItem);
    static GameItem GetFullContainerFromFillingGameItem(GameItem gameItem);
    static GameItem GetItemFromPlant(GameItem plant);
    static bool PickedPlantShouldDisappear(GameItem plant);
    static bool ShouldTransformTool(GameItem heldObject, GameItem toolTarget);
    static GameItem GetToolTransformation(GameItem heldObject, GameItem toolTarget);
    static bool ShouldTransformTarget(GameItem heldObject, GameItem toolTarget);
    static GameItem GetToolTargetTransformation(GameItem heldObject, GameItem toolTarget);
    static bool PickedPlantShouldTransform(GameItem pickedPlant);
    static GameItem PickedPlantTransform(GameItem pickedPlant);
    static bool PickedUpObjectShouldTransform(GameItem objectCtlId);
    static GameItem PickedUpObjectTransform(GameItem objectCtlId);
    static bool PickedUpObjectShouldLeaveObject(GameItem objectCtlId);
    static GameItem PickedUpObjectGroundTransform(GameItem objectCtlId);
    static bool MidPointOffset(GameItem objectControllerId);
    static int32_t GetFoodStoreAddition(GameItem gameItem);
};

}  // namespace game
