#pragma once
// An object's draw order among all objects on the map: from its row, column, age and behind-player status,
// unless a fixed order is in force. Floors draw on the sorting layer "Floor". It is recomputed in the
// LateUpdate after one of its inputs changed (and only then): its own pose and that of the object's lowest
// part, the object's map and the map's window, the object's age, the behind-player status, the fixed order
// taken off, the instance reused; a player's body, whose held mount counts too, recomputes every frame.
#include <functional>
#include <memory>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "world/IResetable.h"

namespace game {

class IObjectMap;
class ObjectController;

// It is the object's sorting group itself (on the objects' sorting layer until it says otherwise), so that an
// object keeps one component for both.
class SortingOrderController : public engine::SortingGroup, public IResetable {
public:
    SortingOrderController();
    void Awake() override;
    void OnEnable() override { InputChanged(); }
    void Start() override;
    void LateUpdate() override;
    void OnPoseChanged() override { InputChanged(); }
    void ResetInstance() override { SetOrderOverride(false, 0); }

    int order() const;
    bool behindPlayer() const { return m_behindPlayer; }
    void SetBehindPlayer(bool b) {
        if (b != m_behindPlayer) InputChanged();
        m_behindPlayer = b;
    }
    IObjectMap* worldMap() const;
    // enable: fix the order and stop recomputing; false: recompute again from the next frame.
    void SetOrderOverride(bool enable, int order);
    bool overriden() const { return m_overriden; }
    engine::SortingGroup* group() { return this; }
    // When the object is a player's body: what the player holds (its rideable mount lowers the order's row).
    void SetMainPlayer(std::function<ObjectController*()> heldObject) {
        if (heldObject || m_seldom) seldom().heldObject = std::move(heldObject);
        InputChanged();
    }

    // The order for a lowest sprite edge y and a node x on a map (d = its dimension).
    static int ComputeOrder(const IObjectMap& map, float lowestY, float nodeX, int bonus);
    void Recompute();
    // One of the order's inputs changed: it is recomputed at the next LateUpdate.
    void InputChanged() { SkipFrameHook(FrameHook::LateUpdate, false); }

private:
    // The object whose order this is: its controller on this node (most often) or above it.
    ObjectController* mainObj() const;
    // The controller found above this node (a "Parts" node's group, the behind-player proxies' group) and
    // what a player's body holds: made with the first of them.
    struct Seldom {
        engine::Ref<ObjectController> mainObjAbove;
        std::function<ObjectController*()> heldObject;  // players' bodies only
    };
    Seldom& seldom() {
        if (!m_seldom) m_seldom = std::make_unique<Seldom>();
        return *m_seldom;
    }
    bool mainPlayer() const { return m_seldom && m_seldom->heldObject; }
    std::unique_ptr<Seldom> m_seldom;
    bool m_overriden = false;
    bool m_behindPlayer = false;
    bool m_mainObjOnNode = false;  // the object's controller is on this node (found there when needed)
};

}  // namespace game
