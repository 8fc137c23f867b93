#pragma once
// The online game session, one component in the scene "game": when the scene starts it makes the message
// parser, picks the server the lobby chose (a private server or a public one), checks the event ticket, opens
// the connection and adds the command sender; when the server has sent its sequence number it logs in; it ends
// the session by filling the death record or the rejection record and loading "death" or "rejected". There is
// no keep-alive, no retry of a failed connect and no reconnect.
//
// It is also the change stream of the session's own records (apocalypse, monument calls, grave moves, speech
// at map cells).
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ChangeStream.h"
#include "core/EDeathReason.h"
#include "net/SessionRecords.h"
#include "players/PlayerRecords.h"
#include "world/MapRecords.h"
#include "net/IRemoteIOHandle.h"
#include "net/IServerMessageProcessor.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "core/services/GameServerInfo.h"
#include "core/IFeatureCombo.h"

namespace game {

class CommandController;
class GameUIController;
class PlayerController;
class ControlledObjectController;
class ControlledObjectManager;
class ServerMessageParser;
class WorldMap;
class WorldViewer;

// The latest one awake is the session's controller.
class GameController : public Singleton<GameController, SingletonRule::LatestAwake, ChangeStream<GameController>>,
                       public IServerMessageProcessor,
                       public IFeatureCombo {
public:
    using ChangeStream<GameController>::Execute;

    GameController();
    ~GameController() override;

    // ---- scene hooks
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Seconds the way into a game may take - the connect, the server's greeting (its sequence number), the
    // answer to the login and the first map chunk, all together - before the session ends as a timed-out
    // connection (socket error 10060 on the rejection screen).
    static constexpr const char* kGreetingTimeoutKey = "GameServerGreetingTimeout";
    static constexpr float kDefaultGreetingTimeout = 20;

    // ---- session records
    void Execute(ApocalypseUpdate& update);
    void Execute(MonumentCallUpdate& update);
    void Execute(GraveMoveUpdate& update);
    void Execute(LocationSpeechUpdate& update);

    // ---- IServerMessageProcessor
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int currPlayers,
                            int maxPlayers, int sequenceNumber, int requiredVersion) override;
    void RecvLoginResponse(bool accepted, ERejectionReason reason) override;
    // Map records go to the world map's stream.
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
    // Companion creatures: spawns, full updates and moves go through the creature's stream; despawns and the
    // other changes act at once.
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

    // ---- IFeatureCombo: the perks accessible when the session started
    std::vector<int> features() const override { return m_features; }
    bool IsAccessible(int featureId) const override;
    bool legalTime() const override;

    // ---- connection and end
    void OnConnected(bool accepted, std::exception_ptr error, std::shared_ptr<IRemoteIOHandle> handle);
    void OnConnClosed(IRemoteIOHandle& handle, std::exception_ptr error);
    // The quit action handed to the HUD: closes the connection if one is open.
    void QuitSession();
    void SetSelfDeathInfoAndSwitchScene(float ageOverride, EDeathReason reason, int weaponId);
    void OnSelfDeath(float age, EDeathReason reason, int weaponId);
    // Every player the registry makes; for the self player the camera follows it and its extra food starts.
    void OnPlayerBorn(PlayerController* player);
    // The self player's food change: confirms an eaten extra-food item.
    void OnSelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int responsibleId);

    // ---- state
    IRemoteIOHandle* connection() const { return m_connection.get(); }
    CommandController* commandController() const { return m_cmdController; }
    const std::string& serverId() const { return m_serverId; }
    const std::string& lineageId() const { return m_lineageId; }
    bool observerMode() const { return m_observerMode; }
    bool apocalypseTriggered() const { return m_apocalypseTriggered; }
    // The server entry of this session (none when no usable server was chosen).
    const std::optional<GameServerInfo>& server() const { return m_server; }
    // The name the in-game interface shows for the server: its description's name when one is cached (never
    // downloaded here), else the name in its id.
    const std::string& serverName() const { return m_serverName; }
    static std::string ServerNameOf(const GameServerInfo& server);
    // The world map and its viewer, bound when the session starts (none when the scene has none).
    WorldMap* worldMap() const;
    WorldViewer* worldViewer() const;
    // The in-game HUD made when the session started (none when its template is missing).
    GameUIController* hud() const;
    // Whether the session has ended (a scene change to "death" or "rejected" was requested).
    bool ended() const { return m_ended; }

    // ---- session events (the HUD listens)
    engine::Event<> m_apocalypseEvent;
    engine::Event<const std::string&, const std::string&, float, float> m_notificationEvent;
    engine::Event<int> m_curseTokenUpdateEvent;
    engine::Event<int> m_observedTargetChangedEvent;
    engine::Event<> m_extraBenefitsChangedEvent;
    engine::Event<int, int, const std::string&> m_locationSpeechUpdateEvent;
    engine::Event<int> m_serverSoftShutdownEvent;
    engine::Event<bool, int> m_powerlessModeUpdateEvent;

private:
    void AwakeInstance() override;
    void StartSession();
    void ResetSessionState();
    void PrepareSession();
    // False when there is no server to play on (the rejection is reported).
    bool ChooseServer();
    // False when an event server asks for a ticket the player lacks (the rejection is reported).
    bool CheckTicket();
    void BindWorld();
    void Connect();
    void MakeHud();
    void WireHud();
    void InitializeHud();
    engine::Routine ConsumeExtraFood(engine::Ref<PlayerController> self);

    void EndInRejection(ERejectionReason reason);
    // A player record for the shown player or its placeholder; dropped for an id the registry does not know.
    void CommitToPlayer(int playerId, std::shared_ptr<DeferrableChange<PlayerController>> update);
    // A record of the self player; dropped while there is none.
    void CommitToSelf(std::shared_ptr<DeferrableChange<PlayerController>> update);
    engine::Vec2Int Anchor() const;
    // The scene's creature registry (an error is logged when the scene has none).
    ControlledObjectManager* creatures() const;
    // The registered creature of a change, or none (the change is then dropped).
    ControlledObjectController* FindCreature(int instanceId) const;
    // Links the creature as the self player's companion when the self player owns it.
    void CompanionTest(ControlledObjectController& creature, int ownerId);
    // The interaction layer: input, gestures, highlight and the command sender on one object.
    void InstallInteraction();

    CommandController* m_cmdController = nullptr;
    std::unique_ptr<ServerMessageParser> m_parser;
    std::shared_ptr<IRemoteIOHandle> m_connection;
    std::string m_serverId, m_lineageId;
    std::string m_serverName;
    bool m_onPrivateServer = false;
    double m_startTime = 0;
    bool m_tutorialMode = false;
    bool m_observerMode = false;
    int m_observerTarget = -1;
    std::optional<EventTicket> m_ticket;
    bool m_apocalypseTriggered = false;
    std::string m_privateLoginCode, m_privateLoginHash;
    bool m_privateIsPowerUser = false;
    bool m_hasAnyValidPrivateServer = false;
    std::vector<int> m_features;
    engine::Ref<WorldMap> m_worldMap;
    engine::Ref<WorldViewer> m_worldViewer;
    std::optional<GameServerInfo> m_server;
    bool m_ended = false;
    // The way in: the deadline (0: not waiting, the first map has come) and how far the server has come.
    enum class WayIn { Connecting, Greeted, Accepted };
    double m_greetingDeadline = 0;
    WayIn m_wayIn = WayIn::Connecting;
    bool m_mapArrived = false;
    engine::Subscription m_selfDeathSub;
    float GreetingTimeout() const;
    // "127.0.0.1:8005", for log lines.
    std::string ServerAddress() const;
    engine::Ref<GameUIController> m_hud;
    engine::SubscriptionSet m_hudSubs;
    engine::SubscriptionSet m_playerSubs;
};

}  // namespace game
