#pragma once
// The session's room for map records: each goes to the stream of the world map the session is bound to. The
// other rooms read the map's anchor here, by which the server's cells become the map's.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "world/MapRecords.h"

namespace game {

class WorldMap;

class MapRecordRouter {
public:
    void Bind(WorldMap* map);
    // The bound map, or none (the scene has none, or it is gone).
    WorldMap* map() const;
    // The map's anchor; zero while no map is bound.
    engine::Vec2Int Anchor() const;

    void Route(std::shared_ptr<MapChunkUpdate> update);
    void Route(std::shared_ptr<MapTileUpdate> update);
    void Route(std::shared_ptr<MapOriginUpdate> update);

private:
    engine::Ref<WorldMap> m_map;
};

}  // namespace game
