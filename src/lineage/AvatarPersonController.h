#pragma once
// The writer's figure beside a family-board post: the person object of the writer's life at the writer's age,
// made in the board's own world, scaled to fit its rectangle (at most 150 times) and drawn there with the
// centre of its bounds on the rectangle's centre. Destroying the component gives the figure back to the pool.
#include "engine/Object.h"
#include "engine/ui/RendererView.h"
#include "lineage/LifeLog.h"

namespace game {

class FamilyboardUIController;
class ObjectController;

class AvatarPersonController : public engine::Component {
public:
    engine::Ref<engine::ui::RectTransform> unpressedPersonRect;

    void Awake() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Display(LifeLogPtr log, FamilyboardUIController* board);
    void CalculateScale();
    void Clear();

    ObjectController* personObj() const;
    const LifeLogPtr& lifeLog() const { return m_lifeLog; }
    float personAge() const;

private:
    engine::ui::RendererView* View();
    engine::Ref<ObjectController> m_personObj;
    engine::Vec2 m_objSize{}, m_objOffset{};
    engine::Vec3 m_offset{};
    LifeLogPtr m_lifeLog;
    engine::Ref<FamilyboardUIController> m_familyBoard;
    engine::Vec2 m_lastSize{-1, -1};
};

}  // namespace game
