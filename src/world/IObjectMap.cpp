/*
 * Passes a window change on to each object of this map.
 */
#include "world/IObjectMap.h"

#include "world/ObjectController.h"

namespace game {

void IObjectMap::WindowChanged() {
    for (auto* obj : m_objectsOfMap) obj->OnMapWindowChanged();
}

}  // namespace game
