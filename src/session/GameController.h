#pragma once
// The online game session, one component in the scene "game", and the receiver of the game server's messages.
// It keeps no state of its own: it hands each message to the room it belongs to, one class each:
//   SessionLife           start, connect, login, end (and the self player's birth, the perks of the session)
//   MapRecordRouter       map records to the world map
//   PlayerRecordRouter    player records to the players, the players' marks to their registry
//   CreatureRecordRouter  companion-creature records to the creatures
//   NoticeRouter          notices to the scene's events (GameEventManager), which the HUD hears
//
// It is also the change stream of the session's own records (apocalypse, monument calls, grave moves, speech at
// map cells), which it applies through the room of their target.
#include <memory>
#include <string>

#include "core/ChangeStream.h"
#include "core/Singleton.h"
#include "net/IServerMessageProcessor.h"
#include "net/SessionRecords.h"
#include "session/CreatureRecordRouter.h"
#include "session/MapRecordRouter.h"
#include "session/NoticeRouter.h"
#include "session/PlayerRecordRouter.h"
#include "session/SessionLife.h"

namespace game {

// The latest one awake is the session's controller.
class GameController : public Singleton<GameController, SingletonRule::LatestAwake, ChangeStream<GameController>>,
                       public IServerMessageProcessor {
public:
    using ChangeStream<GameController>::Execute;

    GameController();
    ~GameController() override;

    // ---- scene hooks
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- session records
    void Execute(ApocalypseUpdate& update) { m_notices.Apply(update); }
    void Execute(MonumentCallUpdate& update) { m_players.Apply(update); }
    void Execute(GraveMoveUpdate& update) { m_players.Apply(update); }
    void Execute(LocationSpeechUpdate& update) { m_notices.Apply(update); }

    // ---- IServerMessageProcessor
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int currPlayers,
                            int maxPlayers, int sequenceNumber, int requiredVersion) override;
    void RecvLoginResponse(bool accepted, ERejectionReason reason) override;
    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override;
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override;
    void RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate> update) override;
    void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) override;
    void RecvPlayerDeathUpdate(int playerId, std::shared_ptr<PlayerDeathUpdate> update) override;
    void RecvPlayerDyingUpdate(int playerId, std::shared_ptr<PlayerDyingUpdate> update) override;
    void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) override;
    void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) override;
    void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) override;
    void RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) override;
    void RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) override;
    void RecvPlayerAnimationUpdate(int playerId, std::shared_ptr<PlayerAnimationUpdate> update) override;
    void RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> update) override;
    void RecvServerForceShutdown() override;
    void RecvServerSoftShutdown(int forceShutdownInSeconds) override;
    void RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) override;
    void RecvGraveCreated(int playerId, std::shared_ptr<GraveCreationUpdate> update) override;
    void RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) override;
    void RecvFamilyLanguage(const std::string& familyLanguage) override;
    void RecvHomeMarker(int x, int y, bool type, bool remove) override;
    void RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) override;
    void RecvNotification(const std::string& message, const std::string& language, float minShowSeconds,
                          float maxShowSeconds, bool isPrivate) override;
    void RecvCurseTokenUpdate(int numTokens) override;
    void RecvCurseLevelUpdate(int playerId, std::shared_ptr<PlayerCurseLevelUpdate> update) override;
    void RecvPlayerOutOfRangeUpdate(int playerId, std::shared_ptr<PlayerOutOfRangeUpdate> update) override;
    void RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) override;
    void RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> update) override;
    void RecvFrameComplete() override;
    void RecvPlayerEmotionUpdate(int playerId, std::shared_ptr<PlayerEmotionUpdate> update) override;
    void RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) override;
    void RecvPowerlessUpdate(bool powerlessOn, int shutdownInSeconds) override;
    void RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> update) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectTransition> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectNamed> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> change) override;
    void RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> change) override;
    void RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) override;

private:
    friend struct SessionProbe;  // the tests' look into the rooms
    void AwakeInstance() override;

    MapRecordRouter m_map;
    PlayerRecordRouter m_players{m_map};
    CreatureRecordRouter m_creatures{m_map};
    NoticeRouter m_notices{m_map};
    SessionLife m_life{*this, *this, m_map, m_notices};
};

}  // namespace game
