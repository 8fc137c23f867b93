/*
 * Hands each map record to the change stream of the bound world map, and drops it when there is no
 * map.
 */
#include "session/MapRecordRouter.h"

#include "world/WorldMap.h"

namespace game {

void MapRecordRouter::Bind(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }

WorldMap* MapRecordRouter::map() const { return m_map.get(); }

engine::Vec2Int MapRecordRouter::Anchor() const {
    auto* map = m_map.get();
    return map ? map->anchor() : engine::Vec2Int{};
}

// The reference is read anew for each record, because the map may go away between two of them.
void MapRecordRouter::Route(std::shared_ptr<MapChunkUpdate> update) {
    if (auto* map = m_map.get()) map->Commit(std::move(update));
}

void MapRecordRouter::Route(std::shared_ptr<MapTileUpdate> update) {
    if (auto* map = m_map.get()) map->Commit(std::move(update));
}

void MapRecordRouter::Route(std::shared_ptr<MapOriginUpdate> update) {
    if (auto* map = m_map.get()) map->Commit(std::move(update));
}

}  // namespace game
