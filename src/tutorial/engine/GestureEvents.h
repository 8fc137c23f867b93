#pragma once
// The tutorial's input relays. GestureEvents turns each recognised gesture into one event and issues nothing;
// CommandEvents turns the HUD's naming and speech into events. The waiting lesson step subscribes to the one
// event it expects, checks the argument and drives the local simulation itself; a gesture nobody waits for
// changes nothing.
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ICommandHandler;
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

class CommandEvents : public engine::Component {
public:
    using NameChildEvent = engine::Event<const std::string&, const std::string&>;
    using NameSelfEvent = engine::Event<const std::string&, const std::string&, const std::string&>;
    using PlayerSayEvent = engine::Event<const std::string&>;

    NameChildEvent OnNameChild;
    NameSelfEvent OnNameSelf;
    PlayerSayEvent OnPlayerSay;

    // Never set: the interaction manager's walking aids are never held back.
    bool commandPending() const { return m_commandPending; }

    // The texts arrive as base64 of their UTF-8 bytes and are passed on unchanged.
    void PlayerSay(const std::string& text) { OnPlayerSay.Raise(text); }
    void PlayerNameSelf(const std::string& givenName, const std::string& familyName, const std::string& speech) {
        OnNameSelf.Raise(givenName, familyName, speech);
    }
    void PlayerNameChild(const std::string& givenName, const std::string& speech) {
        OnNameChild.Raise(givenName, speech);
    }

private:
    bool m_commandPending = false;
};

}  // namespace game
