/*
 * Links an expansion piece with matching pieces in the eight cells around it as it enters or
 * leaves the world map. Check notices a change of world ownership and Walk then updates both sides
 * of each link, so a neighbour's mask changes along with this one's. Each mask change is passed
 * straight to the switch visuals. Awake must run first, since it finds the owning object and the
 * switches that the other methods use.
 */
#include "world/ObjectExpansionController.h"

#include <cmath>

#include "world/IObjectMap.h"
#include "world/ObjectController.h"

namespace game {

namespace {
struct Direction {
    ENeighbourGrid dir;
    int dx, dy;
    ENeighbourGrid opposite;
};
// Each row pairs a step with the bit seen from the other side: the piece to the north, at (0, +1),
// has this one to its south.
constexpr Direction kDirections[] = {
    {ENeighbourGrid::North, 0, 1, ENeighbourGrid::South},          {ENeighbourGrid::South, 0, -1, ENeighbourGrid::North},
    {ENeighbourGrid::East, 1, 0, ENeighbourGrid::West},            {ENeighbourGrid::West, -1, 0, ENeighbourGrid::East},
    {ENeighbourGrid::NorthWest, -1, 1, ENeighbourGrid::SouthEast}, {ENeighbourGrid::NorthEast, 1, 1, ENeighbourGrid::SouthWest},
    {ENeighbourGrid::SouthWest, -1, -1, ENeighbourGrid::NorthEast}, {ENeighbourGrid::SouthEast, 1, -1, ENeighbourGrid::NorthWest},
};
}  // namespace

void ObjectExpansionController::Awake() {
    m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    m_switchControllers = gameObject().GetComponentsInChildren<IExpansionSwitch>(false);
}

void ObjectExpansionController::UpdateSwitches() {
    for (auto* s : m_switchControllers) s->UpdateVisual(m_neightbours);
}

void ObjectExpansionController::AddNeighbour(ENeighbourGrid set) {
    m_neightbours = m_neightbours | set;
    UpdateSwitches();
}

void ObjectExpansionController::SubNeighbour(ENeighbourGrid set) {
    m_neightbours = m_neightbours & ~set;
    UpdateSwitches();
}

// Clears only this side. Neighbours drop their bits in Walk(false), which has to run while
// m_belong2Wd is still true.
void ObjectExpansionController::ResetInstance() {
    m_neightbours = ENeighbourGrid::None;
    m_belong2Wd = false;
    UpdateSwitches();
}

void ObjectExpansionController::PostReset() {
    auto* obj = m_mainObj.get();
    if (!obj) return;
    obj->aboutToRecycleEvent().AddListener([this](ObjectController*) {
        // The flag is cleared before the walk, so a later Check on an object already off the map
        // does not leave a second time.
        if (m_belong2Wd) {
            m_belong2Wd = false;
            Walk(false);
        }
    });
    obj->justCreatedEvent().AddListener([this](ObjectController*, engine::Vec2Int) { Check(); });
}

void ObjectExpansionController::Update() { Check(); }

void ObjectExpansionController::Check() {
    auto* obj = m_mainObj.get();
    if (!obj) return;
    const bool onMap = obj->ownedByWorld();
    // Acts only on a change, which keeps the call from every Update cheap.
    if (onMap == m_belong2Wd) return;
    m_belong2Wd = onMap;
    Walk(onMap);
}

void ObjectExpansionController::Walk(bool join) {
    auto* obj = m_mainObj.get();
    IObjectMap* map = obj ? obj->worldMap() : nullptr;
    if (!map) return;
    // The cell is stored on joining and reused on leaving, because the object's position may have
    // changed by then and the links to undo are around the old cell.
    if (join) {
        const engine::Vec2 g = obj->gridWdPos();
        m_joinedCell = {static_cast<int>(std::nearbyint(g.x)), static_cast<int>(std::nearbyint(g.y))};
    }
    for (const auto& d : kDirections) {
        const int x = m_joinedCell.x + d.dx, y = m_joinedCell.y + d.dy;
        for (ObjectController* other : {map->GetFloor(x, y), map->GetObject(x, y)}) {
            if (!other || other == obj) continue;
            for (auto* ctl : other->gameObject().GetComponentsInChildren<ObjectExpansionController>(false)) {
                if (ctl->expansion_type != expansion_type) continue;
                if (join) {
                    ctl->AddNeighbour(d.opposite);
                    AddNeighbour(d.dir);
                } else {
                    ctl->SubNeighbour(d.opposite);
                    SubNeighbour(d.dir);
                }
                // One match per object is enough, so further controllers under the same neighbour
                // are left alone.
                break;
            }
        }
    }
}

}  // namespace game
