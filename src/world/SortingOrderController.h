#pragma once
// An object's draw order among all objects on the map: from its row, column, age and behind-player status,
// recomputed every frame unless a fixed order is in force. Floors draw on the sorting layer "Floor".
#include <functional>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "world/IResetable.h"

namespace game {

class IObjectMap;
class ObjectController;

class SortingOrderController : public engine::Component, public IResetable {
public:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void ResetInstance() override { m_overriden = false; }
    void PostReset() override {}

    int order() const;
    bool behindPlayer() const { return m_behindPlayer; }
    void SetBehindPlayer(bool b) { m_behindPlayer = b; }
    IObjectMap* worldMap() const;
    // enable: fix the order and stop recomputing; false: recompute again from the next frame.
    void SetOrderOverride(bool enable, int order);
    bool overriden() const { return m_overriden; }
    engine::SortingGroup* group() const { return m_group.get(); }
    // When the object is a player's body: what the player holds (its rideable mount lowers the order's row).
    void SetMainPlayer(std::function<ObjectController*()> heldObject) { m_mainPlayer = std::move(heldObject); }

    // The order for a lowest sprite edge y and a node x on a map (d = its dimension).
    static int ComputeOrder(const IObjectMap& map, float lowestY, float nodeX, int bonus);
    void Recompute();
    // One of the order's inputs changed: it is recomputed at the next LateUpdate.
    void InputChanged() { SkipFrameHook(FrameHook::LateUpdate, false); }

private:
    engine::Ref<engine::SortingGroup> m_group;
    engine::Ref<ObjectController> m_mainObj;
    bool m_overriden = false;
    bool m_behindPlayer = false;
    std::function<ObjectController*()> m_mainPlayer;
};

}  // namespace game
