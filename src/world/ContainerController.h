#pragma once
// A container's authored slots and what they hold; slots 0 to containCount - 1 are filled.
#include <vector>

#include "engine/Object.h"
#include "world/ContainedInfo.h"
#include "world/IResetable.h"

namespace game {

class ContainerSlotController;
class IObjectMap;
class ObjectController;

class ContainerController : public engine::Component, public IResetable {
public:
    std::vector<ContainerSlotController*> slots;  // authored, in slot order

    void Awake() override;
    void ResetInstance() override {}
    void PostReset() override {}

    int containCount() const { return m_containCount; }
    int capacity() const { return static_cast<int>(slots.size()); }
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
    engine::Ref<ObjectController> m_mainObj;
    int m_containCount = 0;
};

}  // namespace game
