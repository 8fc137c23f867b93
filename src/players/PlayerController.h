#pragma once
// One shown player: the component that turns a person object into a player of the game. It keeps the
// player's state as the server's records leave it, ages the avatar every frame, walks it along its local path,
// carries objects and babies, plays the short action lunges, shows the sickness and snowball looks, raises the
// per-player events, and is the change stream that applies its player's records in order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ChangeStream.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "players/IPlayerObject.h"
#include "players/PlayerRecords.h"
#include "world/ContainedInfo.h"
#include "world/IPlayerLookup.h"
#include "world/ObjectEnums.h"

namespace game {

class ClothingController;
class ContainerController;
class ControlledObjectController;
class ObjectController;
class PlayerController;
class PlayerPlaceholder;
class PlayerSpeechesController;
class WorldMap;

enum class EPlayerTextType { NormalSay = 0, WrittenText = 1, Cursing = 2 };

// A text to show above a player.
class ITypeTextEventParam {
public:
    virtual ~ITypeTextEventParam() = default;
    virtual void Display(PlayerController& player, PlayerSpeechesController& speeches) = 0;
};

class PlayerController : public ChangeStream<PlayerController>, public IPlayerObject, public IMapPlayer {
public:
    using ChangeStream<PlayerController>::Execute;
    using Path = std::vector<engine::Vec2Int>;

    // A speech of the player, shown on the speech panels.
    class TypeTextEventParam : public ITypeTextEventParam {
    public:
        TypeTextEventParam(std::string t, EPlayerTextType ty) : text(std::move(t)), type(ty) {}
        void Display(PlayerController& player, PlayerSpeechesController& speeches) override;
        std::string text;
        EPlayerTextType type;
    };

    // ---- per-player events
    // Every player's food change has a listener (the object sounds): the others are made with their first
    // listener or look, together (most players never get one).
    engine::Event<PlayerController*, int, int, int> foodChangeEvent;  // player, change, last eaten id, responsible id
    struct Events {
        engine::Event<PlayerController*, float> heatChangeEvent;
        engine::Event<PlayerController*, std::shared_ptr<ITypeTextEventParam>> typeTextEvent;
        engine::Event<PlayerController*, ObjectController*> heldObjectChangeEvent;
        engine::Event<PlayerController*, PlayerController*> heldPlayerChangeEvent;
        engine::Event<PlayerController*, bool, DyingReason> dyingEvent;
        engine::Event<PlayerController*, const std::string&> nameChangeEvent;
        engine::Event<PlayerController*, float, EDeathReason, int> deathEvent;  // player, age override, reason, weapon
        engine::Event<PlayerController*, const std::string&> customAnimationEvent;
        engine::Event<ControlledObjectController*> companionEvent;
    };
    engine::Event<PlayerController*, float>& heatChangeEvent() { return events().heatChangeEvent; }
    engine::Event<PlayerController*, std::shared_ptr<ITypeTextEventParam>>& typeTextEvent() {
        return events().typeTextEvent;
    }
    engine::Event<PlayerController*, ObjectController*>& heldObjectChangeEvent() { return events().heldObjectChangeEvent; }
    engine::Event<PlayerController*, PlayerController*>& heldPlayerChangeEvent() { return events().heldPlayerChangeEvent; }
    engine::Event<PlayerController*, bool, DyingReason>& dyingEvent() { return events().dyingEvent; }
    engine::Event<PlayerController*, const std::string&>& nameChangeEvent() { return events().nameChangeEvent; }
    engine::Event<PlayerController*, float, EDeathReason, int>& deathEvent() { return events().deathEvent; }
    engine::Event<PlayerController*, const std::string&>& customAnimationEvent() { return events().customAnimationEvent; }
    engine::Event<ControlledObjectController*>& companionEvent() { return events().companionEvent; }

    // Walking constants.
    static constexpr float kInitialSpeed = 3;
    static constexpr float kTurnTime = 0.08f;
    static constexpr float kJumpDistance = 5;
    static constexpr float kFloorStepInterval = 0.1f;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // ---- IPlayerObject
    float age() const override { return m_currAge; }
    std::string givenName() const override { return m_names ? m_names->given : std::string(); }
    std::string familyName() const override { return m_names ? m_names->family : std::string(); }
    std::string displayName() const override;
    int playerId() const override { return m_id; }
    const std::vector<int>* ancestorIds() const override { return m_ancestorIds ? &*m_ancestorIds : nullptr; }
    PlayerController* real() override { return this; }
    bool isMaleCharacter() const override;
    std::string relationToSelf() override;
    int objectId() const override;
    int banishmentSeverity() const override { return m_banishmentSeverity; }
    void SetBanishmentSeverity(int s) { m_banishmentSeverity = s; }
    void SetDying(bool dying, DyingReason reason) override;
    void Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) override {
        ChangeStream<PlayerController>::Commit(std::move(change));
    }

    // ---- state
    float ageRate() const { return m_ageRate; }
    int foodStore() const { return m_foodStore; }
    int foodCapacity() const { return m_foodCapacity; }
    bool heldYum() const { return m_heldYum; }
    int yumBonusStore() const { return m_yumBonusStore; }
    int curseLevel() const { return m_curseLevel; }
    float heat() const { return m_heat; }
    void SetHeat(float heat);
    ObjectController* heldObject() const;
    void SetHeldObjectField(ObjectController* obj);
    PlayerController* heldPlayer() const;
    ControlledObjectController* companion() const;
    void SetCompanion(ControlledObjectController* companion);
    const std::optional<ContainedInfo>& lastDroppedInfo() const;
    engine::Vec2 lastDroppedPos() const { return m_drop ? m_drop->pos : engine::Vec2{}; }
    bool lastDroppedFlip() const { return m_drop && m_drop->flip; }
    ClothingController* clothing() const;
    bool isDying() const { return m_dying; }
    DyingReason dyingReason() const { return m_dyingReason; }
    ObjectController* ownObject() const;
    WorldMap* worldMap() const;
    engine::Vec2Int servDest() const { return m_servDest; }
    engine::Vec2Int actTarGrid() const { return m_actTarGrid; }
    float lastSpeed() const { return m_lastSpeed; }
    float actionTime() const { return m_actionTime; }
    bool showPremiumLook() const { return m_showPremiumLook; }
    void SetShowPremiumLook(bool on);

    bool isRiding() const;
    bool isHoldingPlayer() const { return heldPlayer() != nullptr; }
    bool isHeldByOther() const;
    PlayerController* holdingParent() const;
    bool isSelfPlayer() const;
    bool isObserver() const;
    bool isNormalPlayer() const { return !isObserver(); }
    float speedModifierFromHeldObject() const;
    bool isHoldingMoveFrozenObj() const;
    ObjectController* generalHeld() const;
    bool isEve() const;
    // Its food changes play the eaten food's sound at it (the object sounds), after the listeners of
    // foodChangeEvent: a player of the manager's.
    void SoundFoodGains() { m_foodSounds = true; }
    bool hasName() const { return m_names && !m_names->display.empty(); }

    // ---- what the world map reads (IMapPlayer): the held thing as the server counts it (an object id, 0
    // nothing, a carried player's id negated), the person object and the last drop.
    int holdingId() const override;
    ObjectController* personObject() const override { return ownObject(); }
    LastDrop lastDrop() const override {
        return {m_drop && m_drop->info ? &*m_drop->info : nullptr, engine::Vec3(lastDroppedPos(), 0), lastDroppedFlip()};
    }
    static std::optional<std::vector<int>> GetFullLineage(const IPlayerObject* p);
    static std::string GetRelationToSelf(const IPlayerObject& p);
    static int GetSpeechTextLengthLimit(float age);

    // ---- operations
    void Init(int playerId, WorldMap* map);
    void SyncFrom(const PlayerPlaceholder& placeholder);
    void SetHeldObject(ObjectController* obj, bool snapMotion);
    void SetHeldPlayer(PlayerController* player, bool snapMotion);
    void DropHeldObject();
    void DropHeldPlayer(int x, int y);
    void PutHeldToContainer(ContainerController* container, bool swap);
    void TryToJumpOutOfArms();
    bool IsDirectParentOf(const PlayerController* other) const;
    static bool IsObjectSame(const ObjectController* obj, const ContainedInfo& info);
    void SnapToGridPosition(float x, float y);
    void StartActionAnim(engine::Vec2Int target, EAnimType type);

    // ---- walking
    engine::Vec2 position() const;
    void SetPosition(engine::Vec2 p);
    // The cell nearest to the position; with forceOnPath, while walking a path that does not hold that cell,
    // the nearest path cell (the later one on ties).
    engine::Vec2Int GetGridPos(bool forceOnPath) const override;
    engine::Vec2Int gridPos() const { return GetGridPos(false); }
    float speed() const;
    void SetSpeed(float speed);
    bool isLocalMoving() const;
    bool servReachedDest() const;
    bool isMoving() const { return isLocalMoving() || !servReachedDest(); }
    const Path& path2Dest() const { return m_path2Dest; }
    int currPathI() const { return m_currPathI; }
    engine::Vec2 moveDir() const { return m_moveDir; }
    static engine::Vec2 ToFloat(engine::Vec2Int cell) { return {float(cell.x), float(cell.y)}; }
    void SetStillPosition(float x, float y);
    void SetPathToDest(Path path);
    void UpdateMoveSpeed(float timeLeft);
    float GetPathSpeedFactor() const;
    // serverDestX/Y: a server cell.
    void TryTruncatePathToServerDest(int serverDestX, int serverDestY);
    void MarchAlongPath(float dt);

    // ---- one overload per record type
    void Execute(PlayerStatusUpdate& update);
    void Execute(PlayerFoodUpdate& update);
    void Execute(PlayerMoveUpdate& update);
    void Execute(PlayerSpeechUpdate& update);
    void Execute(PlayerNameUpdate& update);
    void Execute(PlayerLineageUpdate& update);
    void Execute(PlayerCurseLevelUpdate& update);
    void Execute(PlayerHeatUpdate& update);
    void Execute(PlayerDyingUpdate& update);
    void Execute(PlayerDeathUpdate& update);
    void Execute(PlayerEmotionUpdate& update);
    void Execute(PlayerAnimationUpdate& update);
    void Execute(PlayerOutOfRangeUpdate& update);
    void Execute(GraveCreationUpdate& update);

    // Sprites of the sickness look.
    static constexpr const char* kYellowHeadSprite = "ObjectSprites/Extra/yellow_head";
    static constexpr const char* kYellowBodySprite = "ObjectSprites/Extra/yellow_body";
    static constexpr int kSnowballSplatId = 2406;
    static constexpr const char* kSnowballSplatName = "Snowball_Splat_Face";

private:
    void Age(float dt);
    void UpdateActionMotion(float dt);
    void GeneralHold(bool snapMotion);
    void UpdateHeldPosition(float dt);
    void FinishHeldPosition();
    void SetRidingState(bool on);
    void StopGlide();
    engine::Vec2 HeldGoal(ObjectController& held) const;
    void ForceSyncHoldingObject(const PlayerStatusUpdate& update);
    void ApplyPosition(const PlayerStatusUpdate& update);
    void ApplyActionAndFacing(const PlayerStatusUpdate& update);
    void ApplyClothing(const PlayerStatusUpdate& update);
    void ApplyHolding(const PlayerStatusUpdate& update);
    void ApplyDyingLook(DyingReason oldReason);
    void ApplyMoveOfOtherPlayer(const PlayerMoveUpdate& update);
    void ApplyMoveOfSelfPlayer(const PlayerMoveUpdate& update);
    engine::Routine CheckStepOnFloor();
    void PushAge();

    int m_id = -1;
    float m_ageRate = 0;
    float m_heat = 0;
    float m_currAge = 0;
    bool m_dying = false;
    DyingReason m_dyingReason = DyingReason::None;
    engine::Vec2Int m_servDest{};
    Path m_path2Dest;
    int m_currPathI = 0;
    engine::Vec2 m_moveDir{};
    engine::Vec2 m_actionMotion{};
    float m_actionTime = 0;
    engine::Vec2Int m_actTarGrid{};
    int m_foodStore = 0, m_foodCapacity = 0;
    engine::Ref<ObjectController> m_object;
    engine::Ref<ObjectController> m_heldObject;
    engine::Ref<PlayerController> m_heldPlayer;
    engine::Vec2 m_currHeldPos{};
    bool m_snapToHeldPos = false;
    float m_snapToHeldTime = 0;
    engine::Ref<ControlledObjectController> m_companion;
    float m_lastSpeed = kInitialSpeed;
    engine::Ref<ClothingController> m_clothingController;
    std::optional<std::vector<int>> m_ancestorIds;
    // The names (made with the first one: a player seen is often never named).
    struct Names {
        std::string display, relationToSelf, family, given;
    };
    std::unique_ptr<Names> m_names;
    Names& names() {
        if (!m_names) m_names = std::make_unique<Names>();
        return *m_names;
    }
    // What it dropped last (made with the first drop).
    struct Drop {
        std::optional<ContainedInfo> info;
        engine::Vec2 pos{};
        bool flip = false;
    };
    std::unique_ptr<Drop> m_drop;
    bool m_showPremiumLook = false;
    bool m_heldYum = false;
    int m_banishmentSeverity = 0;
    int m_yumBonusStore = 0;
    int m_curseLevel = 0;
    // The look of a sickness (made when one first shows): the yellow sprites, and the parts that show them
    // with the sprites they showed before.
    struct SickLook {
        std::optional<engine::Sprite> yellowHead, yellowBody, normalHead, normalBody;
        engine::Ref<engine::SpriteRenderer> headRenderer, bodyRenderer;
    };
    std::unique_ptr<SickLook> m_sick;
    std::unique_ptr<Events> m_events;  // made with the first listener or look (events())
    Events& events() {
        if (!m_events) m_events = std::make_unique<Events>();
        return *m_events;
    }
    bool m_floorRoutineStarted = false;
    bool m_foodSounds = false;  // SoundFoodGains
    float m_bareSpeed = 0;  // the speed of a player without a person object

    friend class PlayerPlaceholder;
};

}  // namespace game
