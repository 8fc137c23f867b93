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
    ~SortingOrderController() override;
    void Awake() override;
    void OnEnable() override { InputChanged(); }
    void Start() override;
    void LateUpdate() override;
    void OnPoseChanged() override { InputChanged(); }
    void ResetInstance() override { SetOrderOverride(false, 0); }

    int order() const;
    bool behindPlayer() const { return has(kBehindPlayer); }
    void SetBehindPlayer(bool b) {
        if (b != behindPlayer()) InputChanged();
        set(kBehindPlayer, b);
    }
    IObjectMap* worldMap() const;
    // enable: fix the order and stop recomputing; false: recompute again from the next frame.
    void SetOrderOverride(bool enable, int order);
    bool overriden() const { return has(kOverriden); }
    engine::SortingGroup* group() { return this; }
    // When the object is a player's body: what the player holds (its rideable mount lowers the order's row).
    void SetMainPlayer(std::function<ObjectController*()> heldObject) {
        if (heldObject || has(kHasSeldom)) seldom().heldObject = std::move(heldObject);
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
    // what a player's body holds: made with the first of them, and kept beside the groups by address (a flag
    // says whether there is one).
    struct Seldom {
        engine::Ref<ObjectController> mainObjAbove;
        std::function<ObjectController*()> heldObject;  // players' bodies only
    };
    Seldom& seldom();
    Seldom* seldomIfAny() const;
    bool mainPlayer() const {
        const Seldom* s = seldomIfAny();
        return s && s->heldObject;
    }
    // The flags, in the sorting group's free bytes.
    enum Flag : uint32_t {
        kOverriden = 1u,
        kBehindPlayer = 2u,
        kMainObjOnNode = 4u,  // the object's controller is on this node (found there when needed)
        kHasSeldom = 8u,
    };
    bool has(uint32_t f) const { return (m_ownFlags & f) != 0; }
    void set(uint32_t f, bool on) { m_ownFlags = on ? (m_ownFlags | f) : (m_ownFlags & ~f); }
};

}  // namespace game
