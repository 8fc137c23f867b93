#pragma once
// The player's commands as the interaction layer issues them (taps and drags, the interface's text commands,
// the session's target switch and extra food). The online form is the command sender, which turns each one
// into a line of the game-server protocol; the local tutorial has its own. Cells are grid cells (relative to
// the world map's anchor); texts that carry a player's words arrive already as base64 of UTF-8.
#include <string>

#include "engine/Math.h"
#include "world/ObjectEnums.h"

namespace game {

class ContainerController;
class ControlledObjectController;
class ObjectController;
class PlayerController;

// What a banishment vote was raised from.
enum class BanishCause { NONE = 0, PLAYER = 1, TILELOG = 2, GRAVE = 3 };

class ICommandHandler {
public:
    virtual ~ICommandHandler() = default;

    // An action waits to be sent.
    virtual bool commandPending() const = 0;
    virtual void PlayerMove(engine::Vec2Int destGrid, ENeighbourGrid neighbor) = 0;
    virtual void PlayerLand() = 0;
    virtual void PlayerUse(ObjectController* target, engine::Vec2Int gridPos) = 0;
    virtual void PlayerDrop(engine::Vec2Int gridPos, int clothIndex) = 0;
    virtual void PlayerSelf(int clothIndex) = 0;
    virtual void PlayerGive(PlayerController* target, engine::Vec2Int gridPos) = 0;
    virtual void PlayerBaby(PlayerController* target, engine::Vec2Int gridPos) = 0;
    virtual void PlayerRemv(ContainerController* target, engine::Vec2Int gridPos) = 0;
    virtual void PlayerSRmv(int clothIndex) = 0;
    virtual void PlayerKill(PlayerController* target, engine::Vec2Int gridPos) = 0;
    virtual void PlayerSay(const std::string& text) = 0;
    virtual void PlayerNameSelf(const std::string& givenName, const std::string& familyName,
                                const std::string& speech) = 0;
    virtual void PlayerNameChild(const std::string& givenName, const std::string& speech) = 0;
    virtual void PlayerNameObject(ControlledObjectController* target, const std::string& givenName,
                                  const std::string& speech) = 0;
    virtual void PlayerCurse(int playerId, const std::string& speech, int x, int y, BanishCause cause,
                             bool isChildRelated) = 0;
    virtual void PlayerConsumeExtraBenefit(const std::string& action, int itemId) = 0;
    virtual void PlayerPlayCustomAnimation(const std::string& guid) = 0;
    virtual void PlayerCommandCompanion(ControlledObjectController* companion, int commandId,
                                        const std::string& vocalCommand) = 0;
    virtual void PlayerFeedPet(ControlledObjectController* pet) = 0;
    virtual void PlayerUsePet(ControlledObjectController* pet) = 0;
    virtual void SwitchTarget(int oldId, int newId, engine::Vec2Int oldPos) = 0;
};

}  // namespace game
