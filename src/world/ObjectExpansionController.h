#pragma once
// Keeps which of the eight neighbour cells hold a joined piece of the same expansion type (ditches, bridges)
// and lets the switch visuals pick the look for that neighbourhood.
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "world/ExpansionSwitches.h"
#include "world/IResetable.h"
#include "world/ObjectEnums.h"

namespace game {

class ObjectController;

class ObjectExpansionController : public engine::Component, public IResetable {
public:
    EExpansionType expansion_type = EExpansionType::None;

    void Awake() override;
    void Update() override;
    void ResetInstance() override;
    void PostReset() override;

    ENeighbourGrid neighbours() const { return m_neightbours; }
    void AddNeighbour(ENeighbourGrid set);
    void SubNeighbour(ENeighbourGrid set);

private:
    void Check();
    void Walk(bool join);
    void UpdateSwitches();

    engine::Ref<ObjectController> m_mainObj;
    ENeighbourGrid m_neightbours = ENeighbourGrid::None;
    bool m_belong2Wd = false;
    std::vector<IExpansionSwitch*> m_switchControllers;
    engine::Vec2Int m_joinedCell{};
};

}  // namespace game
