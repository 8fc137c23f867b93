/*
 * Stores objects by cell in two sparse maps, one for floors and one for everything else, so a cell
 * can hold one of each. Place creates an object through the ObjectManager and hands it to Put,
 * which parents it to the board, positions it and records it. Remove undoes the record and the
 * parenting.
 */
#include "world/ObjectBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/Graphics.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"

namespace game {

void InstallWorldSortingLayers() {
    auto names = engine::SortingLayers::Names();
    // Missing layers are appended in this order; layers that already exist keep their place.
    for (const char* n : {"Ground", "Floor", "Objects"})
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    engine::SortingLayers::Set(names);
}

ObjectController* ObjectBoard::GetObject(int x, int y) const {
    auto it = m_objects.find({x, y});
    return it == m_objects.end() ? nullptr : it->second.get();
}

ObjectController* ObjectBoard::GetFloor(int x, int y) const {
    auto it = m_floors.find({x, y});
    return it == m_floors.end() ? nullptr : it->second.get();
}

ObjectController* ObjectBoard::CreateNewObject(int objectId) {
    auto* mgr = ObjectManager::singleton();
    // Id 0 is an empty cell, so nothing is created; Put then ignores the null and Place returns
    // it.
    if (!mgr || objectId == 0) return nullptr;
    return mgr->CreateNewObject(objectId, this, true);
}

void ObjectBoard::Put(ObjectController* obj, engine::Vec2Int cell) {
    if (!obj) return;
    obj->gameObject().SetParent(&gameObject(), false);
    obj->SetGridPosition(static_cast<float>(cell.x), static_cast<float>(cell.y));
    (obj->isFloor() ? m_floors : m_objects)[cell] = engine::Ref<ObjectController>(obj);
    obj->JustCreated(cell);
}

ObjectController* ObjectBoard::Place(int objectId, engine::Vec2Int cell) {
    ObjectController* obj = CreateNewObject(objectId);
    Put(obj, cell);
    return obj;
}

bool ObjectBoard::Remove(ObjectController* obj) {
    if (!obj) return false;
    const engine::Vec2 g = obj->gridWdPos();
    // Rounded, not truncated, so that a position of 2.9999 still finds cell 3.
    const engine::Vec2Int cell{static_cast<int>(std::lround(g.x)), static_cast<int>(std::lround(g.y))};
    for (auto* store : {&m_objects, &m_floors}) {
        auto it = store->find(cell);
        // The object itself is compared, since its cell may by now be recorded for another one.
        if (it != store->end() && it->second.get() == obj) {
            store->erase(it);
            obj->gameObject().SetParent(nullptr, true);
            return true;
        }
    }
    // An object moved since it was put is recorded under its old cell, so both maps are searched
    // in full.
    for (auto* store : {&m_objects, &m_floors})
        for (auto it = store->begin(); it != store->end(); ++it)
            if (it->second.get() == obj) {
                store->erase(it);
                obj->gameObject().SetParent(nullptr, true);
                return true;
            }
    return false;
}

}  // namespace game
