#pragma once
// What the world asks of the players: the world map needs to know who dropped or used an object in a cell and
// what that player holds. The players' registry implements the lookup and each shown player the view, so the
// world names nothing of the players.
#include "engine/Math.h"

namespace game {

class ObjectController;
struct ContainedInfo;

// One shown player as the world sees it.
class IMapPlayer {
public:
    // Where and how the player last dropped something: a dropped object appears there and settles into its cell.
    struct LastDrop {
        const ContainedInfo* info = nullptr;  // none: the player dropped nothing yet
        engine::Vec3 position{};
        bool flipped = false;
    };

    virtual ~IMapPlayer() = default;
    // The player's grid cell; forceOnPath: the cell on its walking path, which is the same while it stands.
    virtual engine::Vec2Int GetGridPos(bool forceOnPath) const = 0;
    // What the player holds: an object id, 0 nothing, below -1 a held player's id negated.
    virtual int holdingId() const = 0;
    // The person object that shows the player, or none.
    virtual ObjectController* personObject() const = 0;
    virtual LastDrop lastDrop() const = 0;
};

// The registry of shown players.
class IPlayerLookup {
public:
    using Finder = IPlayerLookup* (*)();

    virtual ~IPlayerLookup() = default;
    // The shown player with this server id (an id below -1 stands for its negation), or none.
    virtual IMapPlayer* FindMapPlayer(int id) const = 0;

    // The registry in use, or none while there is none. The players' side names the function that finds it.
    static IPlayerLookup* current() { return s_finder ? s_finder() : nullptr; }
    static void SetFinder(Finder finder) { s_finder = finder; }

private:
    static inline Finder s_finder = nullptr;
};

}  // namespace game
