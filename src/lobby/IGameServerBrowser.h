#pragma once
// What the lobby needs of the public server browser: the browser's template root carries a component with this
// interface. The lobby makes the browser on first use, initialises it once and displays it at every press.
namespace game {

class LobbyUIController;

class IGameServerBrowser {
public:
    virtual ~IGameServerBrowser() = default;
    virtual void Initialize(LobbyUIController* lobby) = 0;
    virtual void Display() = 0;
};

}  // namespace game
