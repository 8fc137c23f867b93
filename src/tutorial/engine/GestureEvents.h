#pragma once
// The tutorial's input relays. GestureEvents turns each recognised gesture into one event and issues nothing;
// CommandEvents turns the HUD's naming and speech into events. The waiting lesson step subscribes to the one
// event it expects, checks the argument and drives the local simulation itself; a gesture nobody waits for
// changes nothing.
#include <stdexcept>
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "players/ICommandHandler.h"

namespace game {

class ObjectController;
class PlayerController;
class WorldMap;

class GestureEvents : public engine::Component {
public:
    using TapSelfEvent = engine::Event<ICommandHandler*, engine::Vec2>;
    using TapPlayerEvent = engine::Event<PlayerController*, ICommandHandler*>;
    using TabObjectEvent = engine::Event<ObjectController*, ICommandHandler*>;
    using TapGridEvent = engine::Event<engine::Vec2Int, ICommandHandler*>;
    using DragSelfEvent = engine::Event<ICommandHandler*>;
    using DragToPlayerEvent = engine::Event<PlayerController*, ICommandHandler*>;
    using DragToObjectEvent = engine::Event<ObjectController*, ICommandHandler*>;
    using DragToGridEvent = engine::Event<engine::Vec2Int, ICommandHandler*>;
    using DragUpEvent = engine::Event<ObjectController*, ICommandHandler*>;
    using DragDownEvent = engine::Event<engine::Vec2Int, ICommandHandler*>;

    TapSelfEvent OnTapSelf;
    TapPlayerEvent OnTapPlayer;
    TabObjectEvent OnTapObject;
    TapGridEvent OnTapGrid;
    DragSelfEvent OnDragSelf;
    DragToPlayerEvent OnDragToPlayer;
    DragToObjectEvent OnDragToObject;
    DragToGridEvent OnDragToGrid;
    DragUpEvent OnDragUp;
    DragDownEvent OnDragDown;

    // The world map the gesture filters look at.
    void SetWorldMap(WorldMap* map);
    WorldMap* worldMap() const;

    // ---- the gesture operations: each raises its event once, with its arguments, and does nothing else
    void TapSelf(ICommandHandler* cmdHandler, engine::Vec2 wdPos) { OnTapSelf.Raise(cmdHandler, wdPos); }
    void TapOn(PlayerController* other, ICommandHandler* cmdHandler) { OnTapPlayer.Raise(other, cmdHandler); }
    void TapOn(ObjectController* thing, ICommandHandler* cmdHandler) { OnTapObject.Raise(thing, cmdHandler); }
    void TapOn(engine::Vec2Int grid, ICommandHandler* cmdHandler) { OnTapGrid.Raise(grid, cmdHandler); }
    void DragSelf(ICommandHandler* cmdHandler) { OnDragSelf.Raise(cmdHandler); }
    void DragTo(PlayerController* other, ICommandHandler* cmdHandler) { OnDragToPlayer.Raise(other, cmdHandler); }
    void DragTo(ObjectController* thing, ICommandHandler* cmdHandler) { OnDragToObject.Raise(thing, cmdHandler); }
    void DragTo(engine::Vec2Int grid, ICommandHandler* cmdHandler) { OnDragToGrid.Raise(grid, cmdHandler); }
    void DragUp(ObjectController* thing, ICommandHandler* cmdHandler) { OnDragUp.Raise(thing, cmdHandler); }
    void DragDown(engine::Vec2Int grid, ICommandHandler* cmdHandler) { OnDragDown.Raise(grid, cmdHandler); }

private:
    engine::Ref<WorldMap> m_map;
};

// A command the tutorial does not carry out: raised with no message, leaving everything as it was; the HUD
// action that issued it ends there.
class CommandNotImplemented : public std::logic_error {
public:
    CommandNotImplemented() : std::logic_error("") {}
};

// The commands that only a game server carries out, each failing as not carried out.
class NotImplementedCommands : public ICommandHandler {
public:
    void PlayerMove(engine::Vec2Int, ENeighbourGrid) override { throw CommandNotImplemented(); }
    void PlayerLand() override { throw CommandNotImplemented(); }
    void PlayerUse(ObjectController*, engine::Vec2Int) override { throw CommandNotImplemented(); }
    void PlayerDrop(engine::Vec2Int, int) override { throw CommandNotImplemented(); }
    void PlayerSelf(int) override { throw CommandNotImplemented(); }
    void PlayerGive(PlayerController*, engine::Vec2Int) override { throw CommandNotImplemented(); }
    void PlayerBaby(PlayerController*, engine::Vec2Int) override { throw CommandNotImplemented(); }
    void PlayerRemv(ContainerController*, engine::Vec2Int) override { throw CommandNotImplemented(); }
    void PlayerSRmv(int) override { throw CommandNotImplemented(); }
    void PlayerKill(PlayerController*, engine::Vec2Int) override { throw CommandNotImplemented(); }
    void PlayerNameObject(ControlledObjectController*, const std::string&, const std::string&) override {
        throw CommandNotImplemented();
    }
    void PlayerCurse(int, const std::string&, int, int, BanishCause, bool) override { throw CommandNotImplemented(); }
    void PlayerConsumeExtraBenefit(const std::string&, int) override { throw CommandNotImplemented(); }
    void PlayerPlayCustomAnimation(const std::string&) override { throw CommandNotImplemented(); }
    void PlayerCommandCompanion(ControlledObjectController*, int, const std::string&) override {
        throw CommandNotImplemented();
    }
    void PlayerFeedPet(ControlledObjectController*) override { throw CommandNotImplemented(); }
    void PlayerUsePet(ControlledObjectController*) override { throw CommandNotImplemented(); }
    void SwitchTarget(int, int, engine::Vec2Int) override { throw CommandNotImplemented(); }
};

class CommandEvents : public engine::Component, public NotImplementedCommands {
public:
    using NameChildEvent = engine::Event<const std::string&, const std::string&>;
    using NameSelfEvent = engine::Event<const std::string&, const std::string&, const std::string&>;
    using PlayerSayEvent = engine::Event<const std::string&>;

    NameChildEvent OnNameChild;
    NameSelfEvent OnNameSelf;
    PlayerSayEvent OnPlayerSay;

    // Never set: the interaction manager's walking aids are never held back.
    bool commandPending() const override { return m_commandPending; }

    // The texts arrive as base64 of their UTF-8 bytes and are passed on unchanged.
    void PlayerSay(const std::string& text) override { OnPlayerSay.Raise(text); }
    void PlayerNameSelf(const std::string& givenName, const std::string& familyName,
                        const std::string& speech) override {
        OnNameSelf.Raise(givenName, familyName, speech);
    }
    void PlayerNameChild(const std::string& givenName, const std::string& speech) override {
        OnNameChild.Raise(givenName, speech);
    }

private:
    bool m_commandPending = false;
};

// Every command fails as not carried out, the texts too. Nothing makes one.
class DummyCommandHandler : public NotImplementedCommands {
public:
    bool commandPending() const override { return m_commandPending; }
    void PlayerSay(const std::string&) override { throw CommandNotImplemented(); }
    void PlayerNameSelf(const std::string&, const std::string&, const std::string&) override {
        throw CommandNotImplemented();
    }
    void PlayerNameChild(const std::string&, const std::string&) override { throw CommandNotImplemented(); }

private:
    bool m_commandPending = false;
};

}  // namespace game
