#pragma once
// A command handler that accepts every command and carries none out; nothing is ever pending. The developer's
// test handler and the gesture demos build on it, each carrying out only what it needs.
#include <string>

#include "players/ICommandHandler.h"

namespace game {

class IgnoredCommands : public ICommandHandler {
public:
    bool commandPending() const override { return false; }
    void PlayerMove(engine::Vec2Int, ENeighbourGrid) override {}
    void PlayerLand() override {}
    void PlayerUse(ObjectController*, engine::Vec2Int) override {}
    void PlayerDrop(engine::Vec2Int, int) override {}
    void PlayerSelf(int) override {}
    void PlayerGive(PlayerController*, engine::Vec2Int) override {}
    void PlayerBaby(PlayerController*, engine::Vec2Int) override {}
    void PlayerRemv(ContainerController*, engine::Vec2Int) override {}
    void PlayerSRmv(int) override {}
    void PlayerKill(PlayerController*, engine::Vec2Int) override {}
    void PlayerSay(const std::string&) override {}
    void PlayerNameSelf(const std::string&, const std::string&, const std::string&) override {}
    void PlayerNameChild(const std::string&, const std::string&) override {}
    void PlayerNameObject(ControlledObjectController*, const std::string&, const std::string&) override {}
    void PlayerCurse(int, const std::string&, int, int, BanishCause, bool) override {}
    void PlayerConsumeExtraBenefit(const std::string&, int) override {}
    void PlayerPlayCustomAnimation(const std::string&) override {}
    void PlayerCommandCompanion(ControlledObjectController*, int, const std::string&) override {}
    void PlayerFeedPet(ControlledObjectController*) override {}
    void PlayerUsePet(ControlledObjectController*) override {}
    void SwitchTarget(int, int, engine::Vec2Int) override {}
};

}  // namespace game
