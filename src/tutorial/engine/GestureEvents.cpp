/*
 * Stores and hands back the reference to the world map that GestureEvents keeps.
 */
#include "tutorial/engine/GestureEvents.h"

#include "world/WorldMap.h"

namespace game {

void GestureEvents::SetWorldMap(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }
WorldMap* GestureEvents::worldMap() const { return m_map.get(); }

}  // namespace game
