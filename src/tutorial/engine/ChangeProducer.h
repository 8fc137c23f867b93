#pragma once
// The tutorial's stand-in for the game server: builds the update records of each scripted outcome, with the
// field values the online receivers expect, and hands them to the local message processor. It enforces no
// game rule and reads no transition table: what objects turn into comes from the item rule tables. It keeps
// no state besides the processor; every read of a player or container sees the world before the operation,
// since the records it builds apply only after the next frame tick.
#include <memory>
#include <string>
#include <vector>

#include "players/PlayerRecords.h"
#include "world/MapRecords.h"
#include "engine/Object.h"
#include "tutorial/engine/IChangeProducer.h"
#include "world/ContainedInfo.h"

namespace game {

class IServerMessageProcessor;
class WorldMap;

class ChangeProducer : public IChangeProducer {
public:
    // The status record's usual values.
    static constexpr float kFixedAge = 14;
    static constexpr float kInvAgeRate = 600;
    static constexpr float kInvAgeRateAging = 60;
    static constexpr float kLastSpeed = 3.75f;
    static constexpr float kSpawnHeat = 0.07f;
    static constexpr int kSpawnFood = 18;
    static constexpr float kAnimalSpeed = 2;

    void Initialize(ReplayController* replayController) override;
    void SpawnTutorialMap(const std::string& gameDataFileName) override;
    ObjectPromise SpawnObjectAsync(GameItem item, engine::Vec2 position) override;
    PlayerController* SpawnPlayer(int playerId, engine::Vec2 vector2, HumanGender gender, SkinTone skinTone, int age,
                                  bool playerDoesAge) override;
    void MoveToTile(PlayerController* player, engine::Vec2 tile) override;
    void PickUpObject(PlayerController* playerController, ObjectController* objectCtl, bool facingOverride) override;
    void DropObject(PlayerController* playerController, ObjectController* objectCtl, engine::Vec2Int dropPlace) override;
    void EatFood(PlayerController* playerController, ObjectController* objectCtl) override;
    void CraftObject(PlayerController* playerController, ObjectController* objectInHand,
                     ObjectController* objectOnGround, GameItem itemToCraft) override;
    ObjectPromise CraftObjectAsync(PlayerController* playerController, ObjectController* objectInHand,
                                   ObjectController* objectOnGround, GameItem itemToCraft) override;
    void UseOnResource(PlayerController* playerController, ObjectController* objectInHand, ObjectController* targetItem,
                       GameItem gainedItem, GameItem newTargetItem, bool flipPlayer) override;
    ObjectPromise EmptyCarriedContainerAsync(PlayerController* playerController, ObjectController* container,
                                             GameItem emptyContainerItem, GameItem content, engine::Vec2Int position,
                                             bool flipPlayer) override;
    VoidPromise MoveToTileAsync(PlayerController* playerController, engine::Vec2 target, bool facingOverride) override;
    ObjectPromise DropObjectAsync(PlayerController* mPlayerController, ObjectController* mSharpStone,
                                  engine::Vec2Int dropPos) override;
    ObjectPromise DropObjectAsync(PlayerController* mPlayerController, engine::Vec3 dropPos) override;
    void PutObjectInContainer(PlayerController* playerController, ObjectController* heldObject,
                              ObjectController* container) override;
    void SwapHeldItemWithItemInContainer(PlayerController* playerController, ObjectController* basket) override;
    ObjectPromise SwapHeldItemWithItemInContainerAsync(PlayerController* player, ObjectController* container) override;
    ObjectPromise PutObjectInContainerAsync(PlayerController* playerController, ObjectController* heldItem,
                                            ObjectController* container) override;
    void PutOnHeldClothing(PlayerController* playerController) override;
    void TakeOffClothing(PlayerController* playerController, ObjectController* objCtl) override;
    void PutObjectInWornContainer(PlayerController* playerController, ObjectController* heldItem,
                                  ObjectController* container) override;
    void GetObjectFromWornContainer(PlayerController* playerController) override;
    void PickUpBaby(PlayerController* playerController, PlayerController* babyController) override;
    void NameChild(PlayerController* playerController, const std::string& givenName,
                   const std::string& speech) override;
    PlayerPromise SpawnPlayerAsync(int playerId, engine::Vec2 vector2, HumanGender gender, SkinTone skinTone, int age,
                                   bool playerDoesAge) override;
    void NameSelf(PlayerController* playerController, const std::string& givenName, const std::string& familyName,
                  const std::string& speech) override;
    void SpawnAnimal(GameItem domesticSheep, engine::Vec2 vector2) override;
    void MoveAnimal(ObjectController* animal, engine::Vec2 newPos) override;
    ObjectPromise SpawnAnimalAsync(GameItem domesticSheep, engine::Vec2 vector2) override;
    void SpawnObjectInHand(PlayerController* playerController, GameItem gameItem) override;
    VoidPromise SpawnObjectInHandAsync(PlayerController* playerController, GameItem gameItem) override;
    void SpawnClothesOnPlayer(PlayerController* playerController, GameItem gameItem) override;
    VoidPromise SpawnClothesOnPlayerAsync(PlayerController* playerController, GameItem gameItem) override;
    VoidPromise FlipPlayerAsync(PlayerController* playerController) override;
    VoidPromise PlayerSay(PlayerController* playerController, const std::string& speech) override;
    VoidPromise PickPlant(PlayerController* playerController, ObjectController* objectController) override;
    VoidPromise SetHunger(PlayerController* playerController, int count, int capacity) override;
    ObjectPromise UseToolOnAsync(PlayerController* playerController, ObjectController* toolTarget) override;
    ObjectPromise PickUpObjectFromContainer(PlayerController* playerController, ObjectController* container) override;
    ObjectPromise SwapItemAsync(PlayerController* playerController, ObjectController* itemOnGround) override;
    ObjectPromise PickPlantAsync(PlayerController* playerController, ObjectController* objectController) override;
    void SetAge(PlayerController* playerController, float newAge) override;
    void SetName(PlayerController* playerController, const std::string& name) override;
    void SetAncestors(PlayerController* player, const std::vector<int>& ancestorIds) override;

    // ---- the shared pieces, open to tests
    // The map resource's rows joined into the text of one map chunk (last row first).
    static std::string JoinMapRows(const std::vector<std::string>& rows);
    // The seven clothing slots with each worn container's filled slots, one level deep.
    static std::vector<ContainedInfo> RebuildClothesState(const PlayerController& playerController);
    // "id" and ",childId" for each filled container slot in slot order.
    static std::string RebuildContentState(const ObjectController& item);
    // The promise of the object with the id on the cell: searched at once and then once a frame, delivered one
    // frame after the first search that finds it; pending for as long as none appears.
    ObjectPromise GetObjectAsync(GameItem gameItem, engine::Vec2Int gridPos);

private:
    IServerMessageProcessor& processor() const;
    WorldMap* map() const;
    std::shared_ptr<PlayerStatusUpdate> Status(PlayerController& p, engine::Vec2Int target, int holding,
                                               float age) const;
    std::shared_ptr<MapTileUpdate> Tile(engine::Vec2Int cell, const std::string& content, int responsibleId) const;
    std::shared_ptr<PlayerFoodUpdate> Food(int store, int capacity, int lastAteId) const;
    void CommitStatus(PlayerController& p, std::shared_ptr<PlayerStatusUpdate> status);
    void CommitTile(std::shared_ptr<MapTileUpdate> tile);
    void CommitSpeech(PlayerController& p, const std::string& text);
    ObjectPromise TargetChange(engine::Vec2Int cell, GameItem newState, ObjectController* unchanged, bool changes);

    engine::Ref<ReplayController> m_replayController;
};

}  // namespace game
