#include "world/WorldMap.h"

namespace game {

// Chunks and tiles are placed by the map's own rules.
void WorldMap::Execute(MapChunkUpdate&) {}
void WorldMap::Execute(MapOriginUpdate& update) { m_origin = update.origin; }
void WorldMap::Execute(MapTileUpdate&) {}

}  // namespace game
