#pragma once
// A fixed square of cells that holds objects without streaming: the developer catalogue lays out object kinds
// on it, and tests use it as the map their objects belong to. Objects placed on it are children of its node.
#include <map>

#include "engine/Object.h"
#include "world/GridCells.h"
#include "world/IObjectMap.h"

namespace game {

class ObjectBoard : public engine::Component, public IObjectMap {
public:
    engine::GameObject* mapNode() const override { return &gameObject(); }
    int dimension() const override { return m_dimension; }
    int ToLocalX(int gridX) const override { return LocalCoordinate(int64_t{gridX} + m_dimension / 2 - m_centre.x); }
    int ToLocalY(int gridY) const override { return LocalCoordinate(int64_t{gridY} + m_dimension / 2 - m_centre.y); }
    // The window the draw orders count cells in (64 cells around 0, 0 until set).
    void SetWindow(int dimension, engine::Vec2Int centre) {
        m_dimension = dimension;
        m_centre = centre;
        WindowChanged();
    }
    ObjectController* GetObject(int gridX, int gridY) const override;
    ObjectController* GetFloor(int gridX, int gridY) const override;
    ObjectController* CreateNewObject(int objectId) override;

    // Creates an object and lays it on a cell (a floor goes to the cell's floor layer); none for an unknown id.
    ObjectController* Place(int objectId, engine::Vec2Int cell);
    // Lays an existing object on a cell.
    void Put(ObjectController* obj, engine::Vec2Int cell);
    // Takes an object off the board (its node is detached, keeping its world position).
    bool Remove(ObjectController* obj);

private:
    int m_dimension = 64;
    engine::Vec2Int m_centre{};
    std::map<engine::Vec2Int, engine::Ref<ObjectController>> m_objects, m_floors;
};

// Makes sure the sorting layers of the world exist, lowest first: "Ground", "Floor", "Objects".
void InstallWorldSortingLayers();

}  // namespace game
