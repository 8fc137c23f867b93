#pragma once
// Looks that switch with an object's surroundings or wear: side and corner switches of expansion pieces, the
// worn/default switch of clothing, and the premium visual of a worn piece.
#include <vector>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "world/ObjectEnums.h"

namespace game {

class IExpansionSwitch {
public:
    virtual ~IExpansionSwitch() = default;
    // Hides the look shown so far, shows the look for the neighbour set and remembers it.
    virtual void UpdateVisual(ENeighbourGrid neighbours) = 0;
};

class ObjectSwitchSideController : public engine::Component, public IExpansionSwitch {
public:
    engine::Ref<engine::GameObject> smallVisual, extendedVisual;
    bool north = false, south = false, east = false, west = false;
    void UpdateVisual(ENeighbourGrid neighbours) override;
    engine::GameObject* current() const { return m_currGameObj.get(); }

private:
    engine::Ref<engine::GameObject> m_currGameObj;
};

class ObjectSwitchCornerController : public engine::Component, public IExpansionSwitch {
public:
    engine::Ref<engine::GameObject> smallVisual, extendedSideVisual, extendedPoleVisual, cornerVisual, extendedVisual;
    bool north_east = false, north_west = false, south_east = false, south_west = false;
    void UpdateVisual(ENeighbourGrid neighbours) override;
    engine::GameObject* current() const { return m_currGameObj.get(); }

private:
    engine::Ref<engine::GameObject> m_currGameObj;
};

class ObjectSwitchClothingController : public engine::Component {
public:
    engine::Ref<engine::GameObject> wornVisual, defaultVisual;  // either may be none
    void Awake() override;
    // Worn enables the worn look's renderers and disables the default look's; not worn the reverse.
    void UpdateVisual(bool worn);

private:
    std::vector<engine::Ref<engine::Renderable>> m_defaultSpriteRenderers, m_wornSpriteRenderers;
};

// The node it sits on is the premium visual.
class PremiumVisualController : public engine::Component {
public:
    void UpdateVisual(bool activate) { gameObject().SetActive(activate); }
};

}  // namespace game
