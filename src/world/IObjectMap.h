#pragma once
// What object instances need of the world map they belong to (WorldMap implements it): the node that holds
// the objects lying on the map, the window's dimension and local coordinates (draw order), the objects and
// floors of cells (expansion pieces), and pooled creation. It knows the objects that have it as their map, so
// that a move of its window reaches their draw orders.
#include <vector>

#include "engine/Object.h"

namespace game {

class ObjectController;

class IObjectMap {
public:
    virtual ~IObjectMap() = default;
    // Objects lying on the map are direct children of this node.
    virtual engine::GameObject* mapNode() const = 0;
    virtual int dimension() const = 0;
    // Grid coordinate to window index: coordinate + dimension / 2 - centre.
    virtual int ToLocalX(int gridX) const = 0;
    virtual int ToLocalY(int gridY) const = 0;
    // The cell's object or floor object; none for an empty cell or one outside the window.
    virtual ObjectController* GetObject(int gridX, int gridY) const = 0;
    virtual ObjectController* GetFloor(int gridX, int gridY) const = 0;
    // A pooled instance of the id bound to this map; none for an id without a template.
    virtual ObjectController* CreateNewObject(int objectId) = 0;

    // The objects whose map this is (kept by ObjectController::SetWorldMap), in no particular order.
    const std::vector<ObjectController*>& objectsOfMap() const { return m_objectsOfMap; }

protected:
    // An implementation calls this when its dimension or its ToLocalX / ToLocalY change.
    void WindowChanged();

private:
    friend class ObjectController;
    // The handle its objects keep to it, made when the first one joins (a handle made from a pointer to this
    // interface looks up the component behind it).
    const engine::Ref<IObjectMap>& handle() {
        if (m_handleOf != this) {  // not made yet (or made for the map this one was copied from)
            m_handle = engine::Ref<IObjectMap>(this);
            m_handleOf = this;
        }
        return m_handle;
    }
    std::vector<ObjectController*> m_objectsOfMap;
    engine::Ref<IObjectMap> m_handle;
    const IObjectMap* m_handleOf = nullptr;  // the map m_handle was made for
};

}  // namespace game
