#pragma once
// The map records of the game server's messages (and of the local tutorial's simulation). The parser (or the
// tutorial) makes each record with no arguments and fills its fields; the session commits it to the map's change
// stream. Cells are world cells as the server sends them.
//
// Readiness: map chunk and map origin records are always ready; a map tile change is frame-bound and applies
// only once the server frame tick has moved past the tick in which it was made.
#include <string>
#include <utility>

#include "core/DeferrableChange.h"

namespace game {

class WorldMap;

class MapChunkUpdate : public DeferrableChange<WorldMap> {
public:
    void Execute(WorldMap& target) override;
    bool IsReady(WorldMap&, bool) override { return true; }

    int wdPosX = 0, wdPosY = 0;
    int chunkWidth = 0, chunkHeight = 0;
    std::string chunkData;
};

class MapOriginUpdate : public DeferrableChange<WorldMap> {
public:
    void Execute(WorldMap& target) override;
    bool IsReady(WorldMap&, bool) override { return true; }

    std::pair<int, int> origin{0, 0};
};

class MapTileUpdate : public FrameChange<WorldMap> {
public:
    void Execute(WorldMap& target) override;
    bool IsReadyInFrame(WorldMap&, bool) override { return true; }

    int wdPosX = 0, wdPosY = 0;
    int floorId = 0;
    std::string content;
    int responsibleId = -1;
    int actionType = 0;  // the cell's change log action: NOTHING 0, REMOVE 1, ADD 2, CHANGE 3, SWAP 4
    int target = 0, newTarget = 0;
    int oldPosX = 0, oldPosY = 0;
    float speed = 0;
};

}  // namespace game
