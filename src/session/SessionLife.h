#pragma once
// The session's life, from the scene's start to its end. At the start it makes the message parser and the HUD,
// picks the server the lobby chose (a private server or a public one), checks the event ticket, binds the world
// and the interaction layer, and opens the connection with the command sender; when the server has sent its
// sequence number it logs in. One deadline covers the way in - the connect, the greeting, the login's answer and
// the first map chunk - and a server that misses it ends the session as a connect that timed out; a server that
// breaks off before its greeting ends it on the rejection screen too. It ends the session by filling the death record or the rejection record and loading "death" or
// "rejected". There is no keep-alive, no retry of a failed connect and no reconnect.
//
// It also follows the players' births: the camera follows the self player, and the extra food the player
// brought is eaten when the self player starves. It is the perk set the session started with.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EDeathReason.h"
#include "core/ERejectionReason.h"
#include "core/services/GameServerInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "core/IFeatureCombo.h"

namespace game {

class CommandController;
class GameUIController;
class HighlightController;
class IGestureHandler;
class IRemoteIOHandle;
class IServerMessageProcessor;
class MapRecordRouter;
class NoticeRouter;
class PlayerController;
class ServerMessageParser;
class WorldViewer;

class SessionLife : public IFeatureCombo {
public:
    // Seconds the way into a game may take - the connect, the server's greeting (its sequence number), the
    // answer to the login and the first map chunk, all together - before the session ends as a timed-out
    // connection (socket error 10060 on the rejection screen).
    static constexpr const char* kGreetingTimeoutKey = "GameServerGreetingTimeout";
    static constexpr float kDefaultGreetingTimeout = 20;

    // owner: the session's component, which holds the command sender, the connection and the routines;
    // processor: where the parser hands the server's messages.
    SessionLife(engine::Component& owner, IServerMessageProcessor& processor, MapRecordRouter& map,
                NoticeRouter& notices);
    ~SessionLife() override;

    void Start();
    // Watches the way in's deadline.
    void Update();
    void Destroy();

    // ---- login
    void OnSequenceNumber(const std::string& serverId, const std::string& lineageId, int sequenceNumber);
    void OnLoginResponse(bool accepted, ERejectionReason reason);
    // A map chunk came: the first after the login's acceptance ends the way in.
    void OnMapChunk();

    // ---- end
    // The quit action handed to the HUD: closes the connection if one is open.
    void QuitSession();
    void OnServerForceShutdown();
    // An observer's request for another watched player was answered.
    void OnTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId);

    // ---- IFeatureCombo: the perks accessible when the session started
    std::vector<int> features() const override { return m_features; }
    bool IsAccessible(int featureId) const override;
    bool legalTime() const override;

    // ---- state
    // The open connection (none before the connect has completed and after it has closed).
    IRemoteIOHandle* connection() const { return m_connection.get(); }
    // The name the in-game interface shows for the server: its description's name when one is cached (never
    // downloaded here), else the name in its id.
    static std::string ServerNameOf(const GameServerInfo& server);

private:
    void ResetSessionState();
    void PrepareSession();
    // False when there is no server to play on (the rejection is reported).
    bool ChooseServer();
    // False when an event server asks for a ticket the player lacks (the rejection is reported).
    bool CheckTicket();
    void BindWorld();
    // The interaction layer: input, gestures, highlight and the command sender on one object.
    void InstallInteraction();
    void Connect();
    void MakeHud();
    void InitializeHud();

    void OnConnected(bool accepted, std::exception_ptr error, std::shared_ptr<IRemoteIOHandle> handle);
    void OnConnClosed(IRemoteIOHandle& handle, std::exception_ptr error);
    float GreetingTimeout() const;
    // "127.0.0.1:8005", for log lines.
    std::string ServerAddress() const;

    void EndInRejection(ERejectionReason reason);
    void SetSelfDeathInfoAndSwitchScene(float ageOverride, EDeathReason reason, int weaponId);
    void OnSelfDeath(float age, EDeathReason reason, int weaponId);

    // Every player the registry makes; for the self player the camera follows it and its extra food starts.
    void OnPlayerBorn(PlayerController* player);
    // The self player's food change: confirms an eaten extra-food item.
    void OnSelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int responsibleId);
    engine::Routine ConsumeExtraFood(engine::Ref<PlayerController> self);

    engine::Component& m_owner;
    IServerMessageProcessor& m_processor;
    MapRecordRouter& m_map;
    NoticeRouter& m_notices;

    CommandController* m_cmdController = nullptr;
    // What the session installed on the interaction layer (released when it ends).
    IGestureHandler* m_gestures = nullptr;
    engine::Ref<HighlightController> m_highlight;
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
    std::string m_privateLoginCode, m_privateLoginHash;
    bool m_privateIsPowerUser = false;
    bool m_hasAnyValidPrivateServer = false;
    std::vector<int> m_features;
    engine::Ref<WorldViewer> m_worldViewer;
    std::optional<GameServerInfo> m_server;
    bool m_ended = false;
    // The way in: the deadline (0: not waiting, the first map has come) and how far the server has come.
    enum class WayIn { Connecting, Greeted, Accepted };
    double m_greetingDeadline = 0;
    // The way in's seconds, read from the settings when the connect starts.
    float m_greetingTimeout = kDefaultGreetingTimeout;
    WayIn m_wayIn = WayIn::Connecting;
    bool m_mapArrived = false;
    engine::Subscription m_selfDeathSub;
    engine::Ref<GameUIController> m_hud;
    engine::SubscriptionSet m_playerSubs;
};

}  // namespace game
