/*
 * Turns what the self player does into text commands and hands them to the connection's sender.
 * Actions on cells, players and pets become command objects that wait in a single pending slot
 * until the player stands still, while speech, names and similar commands go out at once. Moving
 * or jumping clears the slot. Cells are held in grid coordinates and become world coordinates when
 * the text is built. Login is separate: it gathers the parameters, encodes them and signs them
 * with the account's password.
 */
#include "net/CommandController.h"

#include <nlohmann/json.hpp>

#include "core/services/AccountManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/IAnimationClipStore.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/OpenSslLibrary.h"
#include "lobby/GameServerManager.h"
#include "core/VersionManager.h"
#include "core/IFeatureCombo.h"
#include "core/perks/LifeScoreManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

namespace game {

// The ordered JSON type writes the keys in the order they are added here.
std::string LoginExtraParams::ToJson() const {
    nlohmann::ordered_json j;
    j["firstLanguage"] = firstLanguage;
    j["secondLanguage"] = secondLanguage;
    j["entitlements"] = entitlements;
    j["version"] = version;
    j["eventId"] = eventId;
    j["ticketId"] = ticketId;
    j["signature"] = signature;
    j["mode"] = mode;
    j["targetId"] = targetId;
    j["loginCode"] = loginCode;
    j["loginHash"] = loginHash;
    j["powerUser"] = powerUser;
    j["ownAnyPrivateServer"] = ownAnyPrivateServer;
    j["features"] = features;
    j["freeUser"] = freeUser;
    j["desiresRebirth"] = desiresRebirth;
    j["lifeScore"] = lifeScore;
    return j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

// Combines the caller's values with those of the managers. The account, server and score managers
// may be absent, and their fields then keep a default, false or 0.
LoginExtraParams CommandController::MakeLoginParams(const std::optional<EventTicket>& ticket, bool observerMode,
                                                    int observerTarget, const std::string& loginCode,
                                                    const std::string& loginHash, bool powerUser,
                                                    bool ownAnyPrivateServer, const IFeatureCombo& featureComb) {
    LoginExtraParams p;
    p.firstLanguage = GlobalSettingsManager::instance().firstLanguage();
    p.secondLanguage = "";
    if (auto* account = AccountManager::singleton()) p.entitlements = account->entitlements();
    p.version = VersionManager::instance().fullVersion();
    if (ticket) {
        // A ticket may lack any of its parts, and a missing one is sent as an empty string.
        p.eventId = ticket->eventId.value_or("");
        p.ticketId = ticket->ticketId.value_or("");
        p.signature = ticket->signature.value_or("");
    }
    p.mode = observerMode ? 1 : 0;
    // Outside observer mode the caller's target is ignored and -1 is sent.
    p.targetId = observerMode ? observerTarget : -1;
    p.loginCode = loginCode;
    p.loginHash = loginHash;
    p.powerUser = powerUser;
    p.ownAnyPrivateServer = ownAnyPrivateServer;
    p.features = featureComb.features();
    p.freeUser = false;
    auto* servers = GameServerManager::singleton();
    p.desiresRebirth = servers && servers->isRebirthDesired;
    auto* scores = LifeScoreManager::singleton();
    p.lifeScore = scores ? scores->LifeScore() : 0;
    return p;
}

// Computes an HMAC-SHA1 keyed with the password over the sequence number in decimal, directly
// followed by the parameters: 7 and "abc" sign "7abc". The result is upper-case hex, 40 digits for
// the 20 bytes of SHA-1.
std::string CommandController::Sign(const std::string& password, int sequenceNumber, const std::string& params) {
    const std::string data = std::to_string(sequenceNumber) + params;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const engine::OpenSslLibrary& ssl = engine::OpenSslLibrary::Require();
    ssl.Hmac(ssl.sha1(), password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), md, &n);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        // The high half of the byte comes first, so 0x3F becomes "3F".
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    return hex;
}

// The signature covers the Base64 text and not the JSON behind it, so the very string that was
// signed must be the one sent. That is why it is encoded once and used twice. Two blanks stand
// before the parameters.
std::string CommandController::LoginLine(const std::string& userUid, const std::string& password, int sequenceNumber,
                                         bool tutorialMode, const LoginExtraParams& params) {
    const std::string encoded = engine::Base64Encode(params.ToJson());
    return "LOGIN " + userUid + " " + Sign(password, sequenceNumber, encoded) + " dummy " + (tutorialMode ? "1" : "0") +
           "  " + encoded;
}

// True means only that the line was handed to the sender; the server's answer comes later as a
// message. Without a connection or a password nothing is sent.
bool CommandController::Login(int sequenceNumber, bool tutorialMode, const std::optional<EventTicket>& ticket,
                              bool observerMode, int observerTarget, const std::string& loginCode,
                              const std::string& loginHash, bool powerUser, bool ownAnyPrivateServer,
                              const IFeatureCombo& featureComb) {
    if (!m_sender) {
        engine::LogWarning("Login not sent: no connection.");
        return false;
    }
    auto* account = AccountManager::singleton();
    if (!account || !account->userPwd() || account->userPwd()->empty()) {
        engine::LogWarning("Login not sent: the account has no password to sign it with.");
        return false;
    }
    // A missing user id does not stop the login; the field is then empty.
    const std::string uid = account->userUid().value_or("");
    auto params = MakeLoginParams(ticket, observerMode, observerTarget, loginCode, loginHash, powerUser,
                                  ownAnyPrivateServer, featureComb);
    m_sender->OutputString(LoginLine(uid, *account->userPwd(), sequenceNumber, tutorialMode, params));
    engine::LogInfo("login as " + uid);
    return true;
}

// ---- the pending actions

namespace {

// Writes a cell as two numbers with a blank between, so (3, -2) becomes "3 -2".
std::string Cell(engine::Vec2Int world) { return std::to_string(world.x) + " " + std::to_string(world.y); }

// The common part of every action: wait while the self player walks; without a connection drop the action
// (or, for the pet actions, keep waiting).
class ActionCommand : public CommandController::IActionCommand {
public:
    // True means the action is finished with, whether sent or dropped; false makes
    // TryExecutePending keep it for another try. Subclasses supply only the text and the choice to
    // wait for a connection.
    bool Execute(CommandController& host) final {
        if (host.selfMoving()) return false;
        if (!host.sender()) return !waitsForConnection();
        Send(host);
        return true;
    }

protected:
    virtual bool waitsForConnection() const { return false; }
    virtual void Send(CommandController& host) = 0;
};

// An action on another player, who may have left before it is sent.
bool TargetGone(const engine::Ref<PlayerController>& target) {
    // Callers return without sending when this is true, but Execute still reports the action as
    // done, so it is not tried again.
    if (target) return false;
    engine::LogWarning("Target player is gone.");
    return true;
}

// The cell stays in grid coordinates until Send, so the conversion uses the map that is set at
// that moment and not the one at the click.
class UseCommand : public ActionCommand {
public:
    UseCommand(ObjectController* t, engine::Vec2Int p) : target(t), gridPos(p) {}
    void Send(CommandController& host) override { host.Send("USE " + Cell(host.ToWorld(gridPos))); }
    engine::Ref<ObjectController> target;
    engine::Vec2Int gridPos;
};

class DropCommand : public ActionCommand {
public:
    DropCommand(engine::Vec2Int p, int c) : gridPos(p), clothingIndex(c) {}
    void Send(CommandController& host) override {
        host.Send("DROP " + Cell(host.ToWorld(gridPos)) + " " + std::to_string(clothingIndex));
    }
    engine::Vec2Int gridPos;
    int clothingIndex;
};

// Commands about the self player's own cell, taken when they are sent.
class SelfCellCommand : public ActionCommand {
protected:
    explicit SelfCellCommand(int c) : clothingIndex(c) {}
    void Send(CommandController& host) override {
        auto* self = host.self();
        // The player may have disappeared while the action waited. It is then used up without a
        // message.
        if (!self || !self->exists()) {
            engine::LogWarning("No self player: " + std::string(word()) + " not sent.");
            return;
        }
        // At world cell (4, 7) with index 2 this gives "SELF 4 7 2" for SelfCommand and "SREMV 4 7
        // 2 0" for SelfRemvCommand, whose tail adds the last field.
        host.Send(std::string(word()) + " " + Cell(host.ToWorld(self->GetGridPos())) + " " +
                  std::to_string(clothingIndex) + tail());
    }
    virtual const char* word() const = 0;
    virtual const char* tail() const { return ""; }

public:
    int clothingIndex;
};

class SelfCommand : public SelfCellCommand {
public:
    explicit SelfCommand(int c) : SelfCellCommand(c) {}
    const char* word() const override { return "SELF"; }
};

class SelfRemvCommand : public SelfCellCommand {
public:
    explicit SelfRemvCommand(int c) : SelfCellCommand(c) {}
    const char* word() const override { return "SREMV"; }
    const char* tail() const override { return " 0"; }
};

// Sends the cell, the clothing index and the player's id: for player 12 at world cell (4, 7),
// "UBABY 4 7 -1 12".
class UseOnOtherCommand : public ActionCommand {
public:
    UseOnOtherCommand(PlayerController* t, engine::Vec2Int p) : target(t), gridPos(p) {}
    void Send(CommandController& host) override {
        if (TargetGone(target)) return;
        host.Send("UBABY " + Cell(host.ToWorld(gridPos)) + " " + std::to_string(clothingIdex) + " " +
                  std::to_string(target->playerId()));
    }
    engine::Ref<PlayerController> target;
    engine::Vec2Int gridPos;
    int clothingIdex = -1;
};

// Has the same form as UBABY but no clothing index, as in "BABY 4 7 12".
class HoldBabyCommand : public ActionCommand {
public:
    HoldBabyCommand(PlayerController* t, engine::Vec2Int p) : target(t), gridPos(p) {}
    void Send(CommandController& host) override {
        if (TargetGone(target)) return;
        host.Send("BABY " + Cell(host.ToWorld(gridPos)) + " " + std::to_string(target->playerId()));
    }
    engine::Ref<PlayerController> target;
    engine::Vec2Int gridPos;
};

class RemoveCommand : public ActionCommand {
public:
    RemoveCommand(ContainerController* t, engine::Vec2Int p) : target(t), gridPos(p) {}
    // The container is not sent: the server knows what lies in the cell.
    void Send(CommandController& host) override { host.Send("REMV " + Cell(host.ToWorld(gridPos)) + " 0"); }
    ContainerController* target;
    engine::Vec2Int gridPos;
};

// The target is optional here: with player 12 the text is "KILL 4 7 12", and without a target it
// is "KILL 4 7", which names only the cell.
class KillCommand : public ActionCommand {
public:
    KillCommand(PlayerController* t, engine::Vec2Int p) : target(t), gridPos(p) {}
    void Send(CommandController& host) override {
        std::string text = "KILL " + Cell(host.ToWorld(gridPos));
        if (target) text += " " + std::to_string(target->playerId());
        host.Send(text);
    }
    engine::Ref<PlayerController> target;
    engine::Vec2Int gridPos;
};

// Pet actions take the pet's cell when they are made and wait for a connection.
class PetCommand : public ActionCommand {
public:
    // Copies the cell and the id, so the waiting action does not depend on the pet object still
    // existing. The word is kept as a bare pointer and must outlive the command, as a string
    // literal does.
    PetCommand(const ControlledObjectController& pet, const char* w)
        : Position(pet.GetGridPos(false)), PetId(pet.Id), m_word(w) {}
    bool waitsForConnection() const override { return true; }
    void Send(CommandController& host) override {
        host.Send(std::string(m_word) + " " + Cell(host.ToWorld(Position)) + " " + std::to_string(PetId));
    }
    engine::Vec2Int Position;
    int PetId;

private:
    const char* m_word;
};

class FeedPetCommand : public PetCommand {
public:
    explicit FeedPetCommand(const ControlledObjectController& pet) : PetCommand(pet, "FEED_PET") {}
};

class UsePetCommand : public PetCommand {
public:
    explicit UsePetCommand(const ControlledObjectController& pet) : PetCommand(pet, "USE_PET") {}
};

}  // namespace

// ---- the self player of the player registry

namespace {

// Looks the player up in the registry on every call and stores nothing, so it stays valid when the
// player is replaced or absent. Without a player the queries give false, an empty cell or no path,
// and the orders do nothing.
class RegistrySelf : public ICommandSelf {
public:
    static PlayerController* player() {
        auto* players = PlayerManager::singleton();
        return players ? players->selfPlayer() : nullptr;
    }
    bool exists() const override { return player() != nullptr; }
    bool isMoving() const override {
        auto* p = player();
        return p && p->isMoving();
    }
    engine::Vec2Int GetGridPos() const override {
        auto* p = player();
        // The default cell cannot be told from a real one, so callers ask exists() first.
        return p ? p->GetGridPos(false) : engine::Vec2Int{};
    }
    bool isHeldByOther() const override {
        auto* p = player();
        return p && p->isHeldByOther();
    }
    void TryToJumpOutOfArms() override {
        if (auto* p = player()) p->TryToJumpOutOfArms();
    }
    std::optional<std::vector<engine::Vec2Int>> CalculatePath(WorldMap& map, engine::Vec2Int dest,
                                                              ENeighbourGrid neighbor) override {
        auto* p = player();
        if (!p) return std::nullopt;
        return map.CalculatePath(*p, dest, neighbor);
    }
    void SetPathToDest(std::vector<engine::Vec2Int> path) override {
        if (auto* p = player()) p->SetPathToDest(std::move(path));
    }
};

}  // namespace

// ---- the command sender

CommandController::CommandController() : m_self(std::make_shared<RegistrySelf>()) {}
CommandController::~CommandController() = default;

void CommandController::SetWorldMap(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }
WorldMap* CommandController::map() const { return m_map.get(); }

// Without a map the grid cell is returned unchanged.
engine::Vec2Int CommandController::ToWorld(engine::Vec2Int grid) const {
    auto* map = m_map.get();
    return map ? map->ToAbsolute(grid) : grid;
}

// Without a connection the text is silently dropped. Callers with side effects or costly work
// check m_sender themselves beforehand.
void CommandController::Send(const std::string& text) {
    if (m_sender) m_sender->OutputString(text);
}

// There is one slot, so a new action replaces one still waiting. It is tried at once, and a player
// standing still with a connection sends it before this returns.
void CommandController::SetPending(std::unique_ptr<IActionCommand> action) {
    m_pending = std::move(action);
    TryExecutePending();
}

// An action that has to wait stays in the slot until this is called again.
void CommandController::TryExecutePending() {
    if (!m_pending) return;
    // The action is taken out while it runs, so that a call it makes cannot free it under its own feet.
    auto action = std::move(m_pending);
    // An unfinished action goes back only if the slot is still empty. One set while it ran is
    // newer and wins, and the old one is freed.
    if (!action->Execute(*this) && !m_pending) m_pending = std::move(action);
}

// Drops the waiting action first, so it is gone even when no connection, player or path is found
// and no move follows.
void CommandController::PlayerMove(engine::Vec2Int destGrid, ENeighbourGrid neighbor) {
    m_pending.reset();
    if (!m_sender) return;
    auto* map = m_map.get();
    if (!map || !m_self || !m_self->exists()) return;
    auto path = m_self->CalculatePath(*map, destGrid, neighbor);
    if (!path || path->empty()) return;
    const engine::Vec2Int start = path->front();
    std::string text = "MOVE " + Cell(ToWorld(start)) + " ";
    // Steps are offsets from the start cell, not from the previous step. For a path (5, 5), (6,
    // 5), (7, 6) whose start is (105, 205) in the world, the text is "MOVE 105 205 1 0 2 1".
    for (size_t i = 1; i < path->size(); ++i) {
        if (i > 1) text += " ";
        text += Cell((*path)[i] - start);
    }
    // This moves the path away, so the text has to be complete by now.
    m_self->SetPathToDest(std::move(*path));
    Send(text);
}

// Drops the waiting action in any case, but jumps and sends only while another player holds this
// one.
void CommandController::PlayerLand() {
    m_pending.reset();
    if (!m_sender || !m_self || !m_self->exists() || !m_self->isHeldByOther()) return;
    m_self->TryToJumpOutOfArms();
    Send("JUMP 0 0");
}

// This and the calls down to PlayerUsePet only wrap their arguments in a command and queue it.
// They need no connection check, since Execute makes that decision.
void CommandController::PlayerUse(ObjectController* target, engine::Vec2Int gridPos) {
    SetPending(std::make_unique<UseCommand>(target, gridPos));
}
void CommandController::PlayerDrop(engine::Vec2Int gridPos, int clothIndex) {
    SetPending(std::make_unique<DropCommand>(gridPos, clothIndex));
}
void CommandController::PlayerSelf(int clothIndex) { SetPending(std::make_unique<SelfCommand>(clothIndex)); }
void CommandController::PlayerGive(PlayerController* target, engine::Vec2Int gridPos) {
    SetPending(std::make_unique<UseOnOtherCommand>(target, gridPos));
}
void CommandController::PlayerBaby(PlayerController* target, engine::Vec2Int gridPos) {
    SetPending(std::make_unique<HoldBabyCommand>(target, gridPos));
}
void CommandController::PlayerRemv(ContainerController* target, engine::Vec2Int gridPos) {
    SetPending(std::make_unique<RemoveCommand>(target, gridPos));
}
void CommandController::PlayerSRmv(int clothIndex) { SetPending(std::make_unique<SelfRemvCommand>(clothIndex)); }
void CommandController::PlayerKill(PlayerController* target, engine::Vec2Int gridPos) {
    SetPending(std::make_unique<KillCommand>(target, gridPos));
}
void CommandController::PlayerFeedPet(ControlledObjectController* pet) {
    // The command reads the pet in its constructor, so null is turned away here, and an action
    // already waiting then stays in place.
    if (pet) SetPending(std::make_unique<FeedPetCommand>(*pet));
}
void CommandController::PlayerUsePet(ControlledObjectController* pet) {
    if (pet) SetPending(std::make_unique<UsePetCommand>(*pet));
}

// ---- immediate commands

void CommandController::PlayerSay(const std::string& text) { Send("SAY 0 0 " + text); }

// Like the other commands of this section it bypasses the pending slot: it goes out even while the
// player walks, and a waiting action is left alone.
void CommandController::PlayerNameSelf(const std::string& givenName, const std::string& familyName,
                                       const std::string& speech) {
    Send("NAMESELF " + givenName + " " + familyName + " " + speech);
}

void CommandController::PlayerNameChild(const std::string& givenName, const std::string& speech) {
    Send("NAMECHILD " + givenName + " " + speech);
}

void CommandController::PlayerNameObject(ControlledObjectController* target, const std::string& givenName,
                                         const std::string& speech) {
    // The message needs the object's id, so without a target nothing is sent.
    if (!target) return;
    Send("NAMEOBJECT " + std::to_string(target->Id) + " " + givenName + " " + speech);
}

// The position goes out as given, without ToWorld. The cause is sent as its enum number, so
// renumbering BanishCause would change the message.
void CommandController::PlayerCurse(int playerId, const std::string& speech, int x, int y, BanishCause cause,
                                    bool isChildRelated) {
    Send("CURSEPLAYER " + std::to_string(playerId) + " " + speech + " " + std::to_string(x) + " " +
         std::to_string(y) + " " + std::to_string(int(cause)) + " " + (isChildRelated ? "1" : "0"));
}

void CommandController::PlayerConsumeExtraBenefit(const std::string& action, int itemId) {
    Send("EXTRABENEFIT " + action + " " + std::to_string(itemId));
}

void CommandController::PlayerPlayCustomAnimation(const std::string& guid) {
    // Checked first to spare the lookup and the encoding when nothing could be sent.
    if (!m_sender) return;
    auto* store = IAnimationClipStore::current();
    int compress = 0;
    std::string data;
    // Without a store, or without data for this id, no command is sent.
    if (!store || !store->GetCompressedAnimationData(guid, compress, data)) return;
    // Base64 contains no blanks, so the binary data stays a single field of the command.
    Send("PLAY_ANIM " + guid + " " + std::to_string(compress) + " " + engine::Base64Encode(data));
}

void CommandController::PlayerCommandCompanion(ControlledObjectController* companion, int commandId,
                                               const std::string& vocalCommand) {
    if (!companion) return;
    Send("COMPANION_CMD " + std::to_string(companion->Id) + " " + std::to_string(commandId) + " " + vocalCommand);
}

// Only the position is converted: with no map set, ids 5 and 9 at (1, 2) give "SWITCHTARGET 5 9 1
// 2".
void CommandController::SwitchTarget(int oldId, int newId, engine::Vec2Int oldPos) {
    Send("SWITCHTARGET " + std::to_string(oldId) + " " + std::to_string(newId) + " " + Cell(ToWorld(oldPos)));
}

}  // namespace game
