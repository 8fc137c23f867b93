#include "world/MapRecords.h"

#include "world/WorldMap.h"

namespace game {

// Each record calls the map's overload for its own type.
void MapChunkUpdate::Execute(WorldMap& target) { target.Execute(*this); }
void MapOriginUpdate::Execute(WorldMap& target) { target.Execute(*this); }
void MapTileUpdate::Execute(WorldMap& target) { target.Execute(*this); }

}  // namespace game
