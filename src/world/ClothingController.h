#pragma once
// The up to seven clothing pieces a person wears: one per slot, attached to the body part it belongs on,
// following the wearer's age and movement, drawn in a fixed order above its body part, and applied slot by
// slot from the server's clothing list.
#include <array>
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"
#include "world/ContainedInfo.h"
#include "world/ObjectEnums.h"

namespace game {

class IObjectMap;
class ObjectController;
class ObjectPartController;
class SortingOrderController;

class ClothingController : public engine::Component {
public:
    static constexpr int maxNumPieces = 7;
    // Answers of ChangeClothing.
    static constexpr int kUnchanged = 0, kCreated = 1, kRemoved = 2, kReplaced = 3;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    IObjectMap* worldMap() const;
    bool premiumLook() const { return m_premiumLook; }
    void SetPremiumLook(bool p) { m_premiumLook = p; }
    ObjectController* wearer() const;

    int ChangeClothing(int index, const ContainedInfo* tree);
    void SetCurrentAge(float age);
    void Clear();
    ObjectController* GetWearable(int index) const;
    ObjectController* GetWearable(EClothing kind, bool back) const;
    bool HasWearable(EClothing kind) const;
    int FindIndex(const ObjectController* piece) const;
    void ForeachWearable(const std::function<bool(ObjectController*, int)>& fn) const;
    bool HasContainable() const;
    static ObjectPartController* FindDirectChild(ObjectPartController* start, ObjectPartController* stop);

    // The draw-order offset of a slot above its body part.
    static int SlotOrderOffset(int index);

private:
    engine::Ref<ObjectController>& Slot(int index);
    const engine::Ref<ObjectController>& Slot(int index) const;
    ObjectPartController* BodyPartFor(int index) const;
    // The part a piece hangs on (its parent's), remembered per slot while the piece stays there: the hat's and
    // the shoes' (HangsOnItsPart), the others draw above the body.
    static constexpr bool HangsOnItsPart(int index) { return index == 0 || index == 2 || index == 3; }
    ObjectPartController* HangingPart(int index, ObjectController& piece);
    // The sorting order of the piece in a slot, remembered while the piece stays there (found again should it
    // be gone): the draw order of every worn piece is set each frame.
    SortingOrderController* PieceSort(int index, ObjectController& piece);
    ObjectController* CreatePiece(const ContainedInfo& tree, EAnimType startType);
    void Wear(ObjectController* piece, ObjectPartController* part);
    void Remove(int index);

    engine::Ref<ObjectController> m_object;
    engine::Ref<ObjectController> m_hat, m_tunic, m_frontShoe, m_backShoe, m_bottom, m_belt, m_backpack;
    std::array<engine::Ref<ObjectPartController>, 3> m_hangingParts;  // of the slots that HangsOnItsPart, in order
    std::array<engine::Ref<SortingOrderController>, maxNumPieces> m_pieceSorts;  // PieceSort, by slot
    bool m_premiumLook = false;
    float m_age = 0;
    engine::Subscription m_animSub;
};

}  // namespace game
