#pragma once
// The line between a parent's and a child's preview persons in the family tree: it leaves the parent
// downward and reaches the child's head from above, bending smoothly in between (CurvedLineUtils). A line
// with one end only is a stub: half a unit below the parent, or half a unit above the child's head. The
// line gives up (invalidateEvent, then destroys itself) when either end's preview is recycled.
//
// Lengths are in the tree's world units, in which a preview person stands about kUnit tall; the template's
// segment size and line width are in these units too.
#include <vector>

#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class LineageUIController;
class ObjectController;

class CurvedLineUtils {
public:
    // n = max(2, ceil(|end.y - start.y| / segmentSize)) points; point i at t = i / (n - 1):
    // (start.x + dx (3t^2 - 2t^3), start.y + dy t, 0).
    static std::vector<engine::Vec3> CreateCurve(engine::Vec2 start, engine::Vec2 end, float segmentSize);
    // values := the eased values from begVal to endVal at samples equal steps from begPos to endPos; returns
    // the step.
    static float CreateCurve(float begPos, float begVal, float endPos, float endVal, int samples,
                             std::vector<float>& values);
};

class ParentshipRenderer : public engine::Component {
public:
    static constexpr float kUnit = 100;
    static constexpr float kEpsilon = 1e-6f;
    float lineSegmentSize = 0.05f * kUnit;
    float lineWidth = 0.04f * kUnit;
    engine::Color color{0.36f, 0.25f, 0.14f, 1};
    engine::Event<> invalidateEvent;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void Setup(ObjectController* parent, ObjectController* child, LineageUIController* viewer);
    void SetObject(bool parentEnd, ObjectController* preview);
    void UpdateCurve();
    engine::Vec2 startPos() const;
    engine::Vec2 endPos() const;
    void ObjectAboutToRecycle(ObjectController* preview);

    ObjectController* parent() const { return m_parent.get(); }
    ObjectController* child() const { return m_child.get(); }
    const std::vector<engine::Vec3>& points() const { return m_cachedPnts; }

private:
    engine::LineRenderer* m_line = nullptr;
    engine::Ref<ObjectController> m_parent, m_child;
    engine::Subscription m_parentRecycle, m_childRecycle;
    LineageUIController* m_lineage = nullptr;
    engine::Vec2 m_vector{1e9f, 1e9f};
    engine::Vec3 m_start{};
    std::vector<engine::Vec3> m_cachedPnts;
    bool m_gaveUp = false;
};

}  // namespace game
