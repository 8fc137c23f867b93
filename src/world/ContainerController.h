#pragma once
// A container's authored slots and what they hold; slots 0 to containCount - 1 are filled. A slot's node
// ("Slot N" under the visual root, with its ContainerSlotController) is made when something first goes into
// it, and the slots before it with it: most containers in view hold nothing.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "world/ContainedInfo.h"
#include "world/IResetable.h"

namespace game {

class ContainerSlotController;
class IObjectMap;
class ObjectController;

// An authored slot: where on the container it shows what it holds, and whether that stands turned.
struct SlotDesc {
    engine::Vec2 pos{};
    bool vert = false;
};

class ContainerController : public engine::Component, public IResetable {
public:
    // Given by the template before the instance wakes, in slot order.
    void SetSlots(std::vector<SlotDesc> slots) { m_slotDescs = std::move(slots); }
    // Slot i (made now if it was not yet), or none past the last.
    ContainerSlotController* slot(int i);

    void Awake() override;
    // The slots made so far are reset with it (they came after the instance's resettable parts were counted).
    void ResetInstance() override;

    int containCount() const { return m_containCount; }
    int capacity() const { return static_cast<int>(m_slotDescs.size()); }
    int numSlots() const;
    float slotSize() const;
    bool hasEmptySlot() const { return m_containCount < capacity(); }
    bool hasAnything() const { return m_containCount > 0; }
    ObjectController* GetContained(int slot) const;

    bool MayContain(const ObjectController* o) const;
    // Puts o (or none) into the first empty slot; false when every slot is filled.
    bool PushBack(ObjectController* o, bool snapAnimation = false);
    ObjectController* PopBack();
    ObjectController* PopFront();
    // Takes every object out from the back and recycles it.
    void Clear();
    bool IsSame(const ContainedInfo& tree) const;
    // Fills the container from the tree's children through the map (pooled). Surplus children beyond the slots
    // are recycled at once; sub-items of a child that is no container are skipped.
    void CreateFrom(const ContainedInfo& tree, IObjectMap* map);
    void ExtractTo(ContainedInfo& tree) const;

private:
    engine::GameObject* VisualRoot();
    engine::Ref<ObjectController> m_mainObj;
    std::vector<SlotDesc> m_slotDescs;
    std::vector<ContainerSlotController*> m_slots;  // the slots made, the first ones in slot order
    int m_containCount = 0;
};

}  // namespace game
