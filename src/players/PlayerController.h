#pragma once
// One shown player: its state and the change stream that applies its update records in order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ChangeStream.h"
#include "players/PlayerRecords.h"
#include "engine/Math.h"
#include "players/IPlayerObject.h"
#include "world/ContainedInfo.h"
#include "world/IPlayerLookup.h"

namespace game {

class ObjectController;

class PlayerController : public ChangeStream<PlayerController>, public IPlayerObject, public IMapPlayer {
public:
    using ChangeStream<PlayerController>::Execute;
    using ChangeStream<PlayerController>::Commit;

    // ---- IPlayerObject
    int playerId() const override { return m_playerId; }
    PlayerController* real() override { return this; }
    void Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) override {
        ChangeStream<PlayerController>::Commit(std::move(change));
    }

    void SetPlayerId(int id) { m_playerId = id; }

    // ---- state read by the readiness rules
    // The walking speed of the player's object; above 0 while it walks.
    float moveSpeed() const { return m_moveSpeed; }
    void SetMoveSpeed(float speed) { m_moveSpeed = speed; }
    // The player registry knows this player as the self player.
    bool isSelf() const;

    // ---- what the world map reads of the player
    // The person object that shows the player, or none.
    ObjectController* personObject() const override;
    void SetPersonObject(ObjectController* person);
    // What the player holds: an object id, 0 nothing, below -1 a held player's id negated.
    int holdingId() const override { return m_holdingId; }
    void SetHoldingId(int id) { m_holdingId = id; }
    // The player's grid cell (its object's position rounded half to even); forceOnPath: the cell on its
    // walking path, which is the same while it stands.
    engine::Vec2Int GetGridPos(bool forceOnPath) const override;
    // What the player last dropped, where (a world position) and mirrored or not: a dropped object appears
    // there and settles into its cell.
    std::optional<ContainedInfo> lastDroppedInfo;
    engine::Vec3 lastDroppedPos{};
    bool lastDroppedFlip = false;
    LastDrop lastDrop() const override {
        return {lastDroppedInfo ? &*lastDroppedInfo : nullptr, lastDroppedPos, lastDroppedFlip};
    }

    // ---- state set by the records
    float heat() const { return m_heat; }
    int curseLevel() const { return m_curseLevel; }
    const std::vector<int>& ancestorIds() const { return m_ancestorIds; }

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

private:
    int m_playerId = 0;
    engine::Ref<ObjectController> m_person;
    int m_holdingId = 0;
    float m_moveSpeed = 0;
    float m_heat = 0;
    int m_curseLevel = 0;
    std::vector<int> m_ancestorIds;
};

}  // namespace game
