/*
 * Declares an abstract set of world changes that a lesson can ask for, so that lesson code need
 * not know how the records are built or committed. Control runs from a lesson step through one of
 * these calls to the ReplayController given to Initialize, whose Recv operations commit the
 * records to the map and the players. That controller is the way into the world, so Initialize
 * comes before the other operations. Results come back directly or through the three promise
 * aliases, which deliver an object, a player or just the fact of completion.
 */
#pragma once
// The local simulation as the lessons see it: each operation stands for one thing a game server would report
// (an object appearing, a player picking something up, a basket being filled, a player eating) and builds the
// update records the server's messages would have produced. Operations whose outcome the lesson waits for
// return a promise that resolves once the outcome stands in the world. Slot order as listed.
#include <memory>
#include <string>
#include <vector>

#include "core/Timers.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tutorial/engine/GameItem.h"
#include "tutorial/engine/ValuePromise.h"

namespace game {

// Declared by name only, because the operations handle objects through pointers and through
// ObjectPromise. The alias still instantiates ValuePromise with a Ref to this incomplete type, so
// both templates have to accept one. An implementation needs the full class definition before it
// can touch an object's members.
class ObjectController;
// SpawnPlayer returns the new player as a pointer at once, while SpawnPlayerAsync delivers a Ref
// through a promise. Both take the same six arguments, so changing from one to the other alters
// only how the caller receives the player, and code that needs the player must then move into the
// promise's continuation.
class PlayerController;
// The link runs both ways: Initialize takes this controller, and the controller's own Initialize
// takes a ChangeProducer and keeps an unowned pointer to it, through which the animal wander calls
// MoveAnimal. Forward declarations on both sides let neither header include the other. Because the
// pointer is unowned, the producer has to live as long as the controller may still use it.
class ReplayController;

using ObjectPromise = ValuePromise<engine::Ref<ObjectController>>::Ptr;
using PlayerPromise = ValuePromise<engine::Ref<PlayerController>>::Ptr;
using VoidPromise = std::shared_ptr<Promise>;

// The return type, not the name, tells whether an operation can be waited for: PlayerSay,
// PickPlant, SetHunger and PickUpObjectFromContainer return promises without the Async suffix.
// PickPlant gives a VoidPromise and PickPlantAsync an ObjectPromise, so only the second hands the
// step an object to go on with. The DropObjectAsync overloads differ in their input: slot 13 takes
// the object and a whole cell as Vec2Int, slot 14 takes no object and a Vec3. The operations are
// pure virtual, so a concrete class must define a new one too, and inserting it midway shifts the
// slot numbers after it.
class IChangeProducer {
public:
    // Virtual so that deleting an implementation through an IChangeProducer pointer runs the
    // implementation's own destructor.
    virtual ~IChangeProducer() = default;

    /* 0 */ virtual void Initialize(ReplayController* replayController) = 0;
    /* 1 */ virtual void SpawnTutorialMap(const std::string& gameDataFileName) = 0;
    /* 2 */ virtual ObjectPromise SpawnObjectAsync(GameItem item, engine::Vec2 position) = 0;
    /* 3 */ virtual PlayerController* SpawnPlayer(int playerId, engine::Vec2 vector2, HumanGender gender,
                                                  SkinTone skinTone, int age, bool playerDoesAge) = 0;
    /* 4 */ virtual void MoveToTile(PlayerController* player, engine::Vec2 tile) = 0;
    /* 5 */ virtual void PickUpObject(PlayerController* playerController, ObjectController* objectCtl,
                                      bool facingOverride) = 0;
    /* 6 */ virtual void DropObject(PlayerController* playerController, ObjectController* objectCtl,
                                    engine::Vec2Int dropPlace) = 0;
    /* 7 */ virtual void EatFood(PlayerController* playerController, ObjectController* objectCtl) = 0;
    /* 8 */ virtual void CraftObject(PlayerController* playerController, ObjectController* objectInHand,
                                     ObjectController* objectOnGround, GameItem itemToCraft) = 0;
    /* 9 */ virtual ObjectPromise CraftObjectAsync(PlayerController* playerController, ObjectController* objectInHand,
                                                   ObjectController* objectOnGround, GameItem itemToCraft) = 0;
    /* 10 */ virtual void UseOnResource(PlayerController* playerController, ObjectController* objectInHand,
                                        ObjectController* targetItem, GameItem gainedItem, GameItem newTargetItem,
                                        bool flipPlayer) = 0;
    /* 11 */ virtual ObjectPromise EmptyCarriedContainerAsync(PlayerController* playerController,
                                                              ObjectController* container,
                                                              GameItem emptyContainerItem, GameItem content,
                                                              engine::Vec2Int position, bool flipPlayer) = 0;
    /* 12 */ virtual VoidPromise MoveToTileAsync(PlayerController* playerController, engine::Vec2 target,
                                                 bool facingOverride) = 0;
    /* 13 */ virtual ObjectPromise DropObjectAsync(PlayerController* mPlayerController, ObjectController* mSharpStone,
                                                   engine::Vec2Int dropPos) = 0;
    /* 14 */ virtual ObjectPromise DropObjectAsync(PlayerController* mPlayerController, engine::Vec3 dropPos) = 0;
    /* 15 */ virtual void PutObjectInContainer(PlayerController* playerController, ObjectController* heldObject,
                                               ObjectController* container) = 0;
    /* 16 */ virtual void SwapHeldItemWithItemInContainer(PlayerController* playerController,
                                                          ObjectController* basket) = 0;
    /* 17 */ virtual ObjectPromise SwapHeldItemWithItemInContainerAsync(PlayerController* player,
                                                                        ObjectController* container) = 0;
    /* 18 */ virtual ObjectPromise PutObjectInContainerAsync(PlayerController* playerController,
                                                             ObjectController* heldItem,
                                                             ObjectController* container) = 0;
    /* 19 */ virtual void PutOnHeldClothing(PlayerController* playerController) = 0;
    /* 20 */ virtual void TakeOffClothing(PlayerController* playerController, ObjectController* objCtl) = 0;
    /* 21 */ virtual void PutObjectInWornContainer(PlayerController* playerController, ObjectController* heldItem,
                                                   ObjectController* container) = 0;
    /* 22 */ virtual void GetObjectFromWornContainer(PlayerController* playerController) = 0;
    /* 23 */ virtual void PickUpBaby(PlayerController* playerController, PlayerController* babyController) = 0;
    /* 24 */ virtual void NameChild(PlayerController* playerController, const std::string& givenName,
                                    const std::string& speech) = 0;
    /* 25 */ virtual PlayerPromise SpawnPlayerAsync(int playerId, engine::Vec2 vector2, HumanGender gender,
                                                    SkinTone skinTone, int age, bool playerDoesAge) = 0;
    /* 26 */ virtual void NameSelf(PlayerController* playerController, const std::string& givenName,
                                   const std::string& familyName, const std::string& speech) = 0;
    /* 27 */ virtual void SpawnAnimal(GameItem domesticSheep, engine::Vec2 vector2) = 0;
    /* 28 */ virtual void MoveAnimal(ObjectController* animal, engine::Vec2 newPos) = 0;
    /* 29 */ virtual ObjectPromise SpawnAnimalAsync(GameItem domesticSheep, engine::Vec2 vector2) = 0;
    /* 30 */ virtual void SpawnObjectInHand(PlayerController* playerController, GameItem gameItem) = 0;
    /* 31 */ virtual VoidPromise SpawnObjectInHandAsync(PlayerController* playerController, GameItem gameItem) = 0;
    /* 32 */ virtual void SpawnClothesOnPlayer(PlayerController* playerController, GameItem gameItem) = 0;
    /* 33 */ virtual VoidPromise SpawnClothesOnPlayerAsync(PlayerController* playerController, GameItem gameItem) = 0;
    /* 34 */ virtual VoidPromise FlipPlayerAsync(PlayerController* playerController) = 0;
    /* 35 */ virtual VoidPromise PlayerSay(PlayerController* playerController, const std::string& speech) = 0;
    /* 36 */ virtual VoidPromise PickPlant(PlayerController* playerController, ObjectController* objectController) = 0;
    /* 37 */ virtual VoidPromise SetHunger(PlayerController* playerController, int count, int capacity) = 0;
    /* 38 */ virtual ObjectPromise UseToolOnAsync(PlayerController* playerController, ObjectController* toolTarget) = 0;
    /* 39 */ virtual ObjectPromise PickUpObjectFromContainer(PlayerController* playerController,
                                                             ObjectController* container) = 0;
    /* 40 */ virtual ObjectPromise SwapItemAsync(PlayerController* playerController, ObjectController* itemOnGround) = 0;
    /* 41 */ virtual ObjectPromise PickPlantAsync(PlayerController* playerController,
                                                  ObjectController* objectController) = 0;
    /* 42 */ virtual void SetAge(PlayerController* playerController, float newAge) = 0;
    /* 43 */ virtual void SetName(PlayerController* playerController, const std::string& name) = 0;
    /* 44 */ virtual void SetAncestors(PlayerController* player, const std::vector<int>& ancestorIds) = 0;
};

}  // namespace game
