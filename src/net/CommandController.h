#pragma once
// The component that sends the player's commands to the game server through the session's connection.
// Walking is sent at once and the self player starts to walk it; an action on something becomes the one
// pending action, tried at once and then once per frame until the self player stands still, so that the server
// gets it after the walk that leads to the target. A newer action replaces a waiting one; a walk or a jump
// cancels it. Positions in commands are world cells: grid cell plus the world map's anchor. Without a
// connection commands are dropped (a pet feeding or use waits for one).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "net/IRemoteIOHandle.h"
#include "engine/Object.h"
#include "core/services/GameServerInfo.h"
#include "players/ICommandHandler.h"

namespace game {

class IFeatureCombo;
class WorldMap;

// What the command sender reads of the self player and makes it do. The session's form reads the player
// registry's self player; tests give their own.
class ICommandSelf {
public:
    virtual ~ICommandSelf() = default;
    virtual bool exists() const = 0;
    virtual bool isMoving() const = 0;
    // The self player's grid cell.
    virtual engine::Vec2Int GetGridPos() const = 0;
    virtual bool isHeldByOther() const = 0;
    virtual void TryToJumpOutOfArms() = 0;
    // The walk from the self player's cell (its first element) to dest or one of the neighbours given.
    virtual std::optional<std::vector<engine::Vec2Int>> CalculatePath(WorldMap& map, engine::Vec2Int dest,
                                                                      ENeighbourGrid neighbor) = 0;
    // Starts walking the path at once.
    virtual void SetPathToDest(std::vector<engine::Vec2Int> path) = 0;
};

// The JSON record sent with the login, fields in their wire order.
struct LoginExtraParams {
    std::string firstLanguage;
    std::string secondLanguage;
    std::vector<std::string> entitlements;
    std::string version;
    std::string eventId, ticketId, signature;
    int mode = 0;
    int targetId = -1;
    std::string loginCode, loginHash;
    bool powerUser = false;
    bool ownAnyPrivateServer = false;
    std::vector<int> features;
    bool freeUser = false;
    bool desiresRebirth = false;
    int lifeScore = 0;

    // No white space, keys in declaration order, non-ASCII characters as \u escapes (the text is ASCII).
    std::string ToJson() const;
};

class CommandController : public engine::Component, public ICommandHandler {
public:
    // An action that waits until the self player stands still. Execute answers true when the action was sent
    // or dropped, false while it must wait.
    class IActionCommand {
    public:
        virtual ~IActionCommand() = default;
        virtual bool Execute(CommandController& host) = 0;
    };

    CommandController();
    ~CommandController() override;

    void SetIOHandle(std::shared_ptr<IRemoteIOHandle> handle) { m_sender = std::move(handle); }
    IRemoteIOHandle* sender() const { return m_sender.get(); }
    void SetWorldMap(WorldMap* map);
    WorldMap* map() const;
    // The self player as the command sender sees it: the player registry's unless another is set.
    void SetSelf(std::shared_ptr<ICommandSelf> self) { m_self = std::move(self); }
    ICommandSelf* self() const { return m_self.get(); }

    // Retries the pending action once per frame.
    void Update() override { TryExecutePending(); }
    void TryExecutePending();

    // ---- ICommandHandler
    bool commandPending() const override { return m_pending != nullptr; }
    void PlayerMove(engine::Vec2Int destGrid, ENeighbourGrid neighbor) override;
    void PlayerLand() override;
    void PlayerUse(ObjectController* target, engine::Vec2Int gridPos) override;
    void PlayerDrop(engine::Vec2Int gridPos, int clothIndex) override;
    void PlayerSelf(int clothIndex) override;
    void PlayerGive(PlayerController* target, engine::Vec2Int gridPos) override;
    void PlayerBaby(PlayerController* target, engine::Vec2Int gridPos) override;
    void PlayerRemv(ContainerController* target, engine::Vec2Int gridPos) override;
    void PlayerSRmv(int clothIndex) override;
    void PlayerKill(PlayerController* target, engine::Vec2Int gridPos) override;
    void PlayerSay(const std::string& text) override;
    void PlayerNameSelf(const std::string& givenName, const std::string& familyName,
                        const std::string& speech) override;
    void PlayerNameChild(const std::string& givenName, const std::string& speech) override;
    void PlayerNameObject(ControlledObjectController* target, const std::string& givenName,
                          const std::string& speech) override;
    void PlayerCurse(int playerId, const std::string& speech, int x, int y, BanishCause cause,
                     bool isChildRelated) override;
    void PlayerConsumeExtraBenefit(const std::string& action, int itemId) override;
    void PlayerPlayCustomAnimation(const std::string& guid) override;
    void PlayerCommandCompanion(ControlledObjectController* companion, int commandId,
                                const std::string& vocalCommand) override;
    void PlayerFeedPet(ControlledObjectController* pet) override;
    void PlayerUsePet(ControlledObjectController* pet) override;
    void SwitchTarget(int oldId, int newId, engine::Vec2Int oldPos) override;

    // ---- used by the actions
    // A grid cell as the world cell commands carry.
    engine::Vec2Int ToWorld(engine::Vec2Int grid) const;
    // The self player is walking (an action waits).
    bool selfMoving() const { return m_self && m_self->exists() && m_self->isMoving(); }
    // Sends one command; nothing without a connection.
    void Send(const std::string& text);

    // Builds and sends "LOGIN". Nothing is sent (false, and a warning) without a connection, or when the account
    // has no password to sign with.
    bool Login(int sequenceNumber, bool tutorialMode, const std::optional<EventTicket>& ticket, bool observerMode,
               int observerTarget, const std::string& loginCode, const std::string& loginHash, bool powerUser,
               bool ownAnyPrivateServer, const IFeatureCombo& featureComb);

    // The login parameters as the session's state gives them.
    static LoginExtraParams MakeLoginParams(const std::optional<EventTicket>& ticket, bool observerMode,
                                            int observerTarget, const std::string& loginCode,
                                            const std::string& loginHash, bool powerUser, bool ownAnyPrivateServer,
                                            const IFeatureCombo& featureComb);
    // The whole login line (without the end mark).
    static std::string LoginLine(const std::string& userUid, const std::string& password, int sequenceNumber,
                                 bool tutorialMode, const LoginExtraParams& params);
    // Upper-case hexadecimal HMAC-SHA1 keyed with the password over the decimal sequence number and params.
    static std::string Sign(const std::string& password, int sequenceNumber, const std::string& params);

private:
    void SetPending(std::unique_ptr<IActionCommand> action);

    engine::Ref<WorldMap> m_map;
    std::shared_ptr<IRemoteIOHandle> m_sender;
    std::unique_ptr<IActionCommand> m_pending;
    std::shared_ptr<ICommandSelf> m_self;
};

}  // namespace game
