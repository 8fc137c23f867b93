/*
 * Chooses which look of an object is visible from its neighbour set or from whether it is worn.
 * The side and corner switches activate one game object at a time through Show, which remembers it
 * in m_currGameObj. The clothing switch instead toggles renderers collected in Awake, so both of
 * its looks keep their active state.
 */
#include "world/ExpansionSwitches.h"

namespace game {

namespace {
void Show(engine::Ref<engine::GameObject>& current, const engine::Ref<engine::GameObject>& next) {
    // Hiding first and showing last means that an unchanged look ends up visible. An empty next
    // hides the old look and shows nothing.
    if (auto* c = current.get()) c->SetActive(false);
    current = next;
    if (auto* n = current.get()) n->SetActive(true);
}
}  // namespace

void ObjectSwitchSideController::UpdateVisual(ENeighbourGrid n) {
    ENeighbourGrid side = ENeighbourGrid::None;
    // The first flag set wins, in the order north, south, east, west: with north and east both
    // set, only the north neighbour counts.
    if (north) side = ENeighbourGrid::North;
    else if (south) side = ENeighbourGrid::South;
    else if (east) side = ENeighbourGrid::East;
    else if (west) side = ENeighbourGrid::West;
    Show(m_currGameObj, side != ENeighbourGrid::None && HasAny(n, side) ? extendedVisual : smallVisual);
}

void ObjectSwitchCornerController::UpdateVisual(ENeighbourGrid n) {
    ENeighbourGrid pole, sideN, diag;
    if (north_east) pole = ENeighbourGrid::North, sideN = ENeighbourGrid::East, diag = ENeighbourGrid::NorthEast;
    else if (north_west) pole = ENeighbourGrid::North, sideN = ENeighbourGrid::West, diag = ENeighbourGrid::NorthWest;
    else if (south_east) pole = ENeighbourGrid::South, sideN = ENeighbourGrid::East, diag = ENeighbourGrid::SouthEast;
    else if (south_west) pole = ENeighbourGrid::South, sideN = ENeighbourGrid::West, diag = ENeighbourGrid::SouthWest;
    else return Show(m_currGameObj, smallVisual);
    const bool v = HasAny(n, pole), h = HasAny(n, sideN), d = HasAny(n, diag);
    // The diagonal matters only when both sides are present. For north_east, North and East
    // without NorthEast give cornerVisual, North without East gives extendedPoleVisual, and
    // NorthEast alone gives smallVisual.
    if (v && h && d) Show(m_currGameObj, extendedVisual);
    else if (v && !h) Show(m_currGameObj, extendedPoleVisual);
    else if (h && !v) Show(m_currGameObj, extendedSideVisual);
    else if (v && h) Show(m_currGameObj, cornerVisual);
    else Show(m_currGameObj, smallVisual);
}

void ObjectSwitchClothingController::Awake() {
    m_defaultSpriteRenderers.clear();
    m_wornSpriteRenderers.clear();
    // A missing visual leaves its list empty, and UpdateVisual then has nothing to toggle for it.
    if (auto* d = defaultVisual.get())
        for (auto* r : d->GetComponentsInChildren<engine::Renderable>(true)) m_defaultSpriteRenderers.emplace_back(r);
    if (auto* w = wornVisual.get())
        for (auto* r : w->GetComponentsInChildren<engine::Renderable>(true)) m_wornSpriteRenderers.emplace_back(r);
    // A piece is made lying down: its default look shows until it is worn.
    UpdateVisual(false);
}

void ObjectSwitchClothingController::UpdateVisual(bool worn) {
    for (auto& r : m_wornSpriteRenderers)
        if (auto* p = r.get()) p->SetEnabled(worn);
    for (auto& r : m_defaultSpriteRenderers)
        if (auto* p = r.get()) p->SetEnabled(!worn);
}

}  // namespace game
