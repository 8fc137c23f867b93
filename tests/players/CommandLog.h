/*
 * Takes the place of the real command handler in tests: code that issues player commands runs
 * against it, and the test then compares the collected texts. Movement, use, drop, give, kill and
 * similar actions each append one entry, with cells written by Cell. Talking, naming, cursing and
 * a few other commands are accepted without leaving an entry, so a test cannot notice them here.
 */
#pragma once
// A command sender that writes every command as a short text, in the order issued.
#include <string>
#include <vector>

#include "players/ICommandHandler.h"
#include "players/PlayerController.h"

namespace testsupport {

inline std::string Cell(engine::Vec2Int c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

class CommandLog : public game::ICommandHandler {
public:
    std::vector<std::string> said;
    // No command is ever reported as waiting, so callers that ask can issue the next one straight
    // away.
    bool commandPending() const override { return false; }
    // The neighbour is written as its enum number, so reordering that enum changes the expected
    // texts.
    void PlayerMove(engine::Vec2Int d, game::ENeighbourGrid n) override { said.push_back("move " + Cell(d) + " " + std::to_string(int(n))); }
    void PlayerLand() override { said.push_back("land"); }
    // The target may be null here and in PlayerRemv; the wording then changes, as in "use-ground
    // 3,4". The give, baby and kill commands read the target's id and need a real player.
    void PlayerUse(game::ObjectController* t, engine::Vec2Int p) override { said.push_back(std::string(t ? "use " : "use-ground ") + Cell(p)); }
    void PlayerDrop(engine::Vec2Int p, int c) override { said.push_back("drop " + Cell(p) + " " + std::to_string(c)); }
    void PlayerSelf(int c) override { said.push_back("self " + std::to_string(c)); }
    void PlayerGive(game::PlayerController* t, engine::Vec2Int p) override { said.push_back("give " + std::to_string(t->playerId()) + " " + Cell(p)); }
    void PlayerBaby(game::PlayerController* t, engine::Vec2Int p) override { said.push_back("baby " + std::to_string(t->playerId()) + " " + Cell(p)); }
    void PlayerRemv(game::ContainerController* t, engine::Vec2Int p) override { said.push_back(std::string(t ? "remv " : "remv-none ") + Cell(p)); }
    void PlayerSRmv(int c) override { said.push_back("srmv " + std::to_string(c)); }
    void PlayerKill(game::PlayerController* t, engine::Vec2Int p) override { said.push_back("kill " + std::to_string(t->playerId()) + " " + Cell(p)); }
    void PlayerSay(const std::string&) override {}
    void PlayerNameSelf(const std::string&, const std::string&, const std::string&) override {}
    void PlayerNameChild(const std::string&, const std::string&) override {}
    void PlayerNameObject(game::ControlledObjectController*, const std::string&, const std::string&) override {}
    void PlayerCurse(int, const std::string&, int, int, game::BanishCause, bool) override {}
    void PlayerConsumeExtraBenefit(const std::string&, int) override {}
    void PlayerPlayCustomAnimation(const std::string&) override {}
    void PlayerCommandCompanion(game::ControlledObjectController*, int, const std::string&) override {}
    void PlayerFeedPet(game::ControlledObjectController*) override { said.push_back("feed"); }
    void PlayerUsePet(game::ControlledObjectController*) override { said.push_back("use-pet"); }
    // Only the two ids are kept; the position is dropped.
    void SwitchTarget(int oldId, int newId, engine::Vec2Int) override {
        said.push_back("switch " + std::to_string(oldId) + " " + std::to_string(newId));
    }
};

}  // namespace testsupport
