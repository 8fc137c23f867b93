/*
 * Draws the link between a parent's and a child's preview as an eased curve and keeps it on them
 * while they move. Setup or SetObject names the ends; each LateUpdate then rebuilds the points if
 * the vector between the ends has changed, or just shifts the cached points if both ends moved
 * alike. Awake has to come first, since UpdateCurve does nothing without a line renderer. Once
 * either preview is recycled the link is over for good.
 */
#include "lineage/ParentshipRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

namespace {

// The slope is zero at t = 0 and t = 1, so the curve leaves and arrives vertically; Ease(0.25) is
// 0.15625.
float Ease(float t) { return 3 * t * t - 2 * t * t * t; }

engine::Vec2 HeadOf(const ObjectController& o) {
    if (auto* head = o.currentHead()) return head->gameObject().position().xy();
    return o.gameObject().position().xy();
}

float Aspect() {
    const auto s = engine::ui::Canvas::ScreenSize();
    return s.y > 0 ? float(s.x) / float(s.y) : 1.f;
}

}  // namespace

std::vector<engine::Vec3> CurvedLineUtils::CreateCurve(engine::Vec2 start, engine::Vec2 end, float segmentSize) {
    const engine::Vec2 d{end.x - start.x, end.y - start.y};
    int n = 2;
    // Two points at least, or n - 1 would be a zero divisor below. A drop of 100 at segment size 5
    // gives 20 points, hence 19 steps of about 5.3.
    if (segmentSize > 0) n = std::max(2, int(std::ceil(std::fabs(d.y) / segmentSize)));
    std::vector<engine::Vec3> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n - 1);
        out.push_back({start.x + d.x * Ease(t), start.y + d.y * t, 0});
    }
    return out;
}

float CurvedLineUtils::CreateCurve(float begPos, float begVal, float endPos, float endVal, int samples,
                                   std::vector<float>& values) {
    samples = std::max(2, samples);
    values.clear();
    const float step = (endPos - begPos) / float(samples - 1);
    for (int i = 0; i < samples; ++i) values.push_back(begVal + (endVal - begVal) * Ease(float(i) / float(samples - 1)));
    return step;
}

void ParentshipRenderer::Awake() {
    m_line = gameObject().GetComponent<engine::LineRenderer>();
    if (!m_line) m_line = gameObject().AddComponent<engine::LineRenderer>();
    m_line->sortingOrder = -100;  // behind the persons
    m_line->SetColor(color);
}

void ParentshipRenderer::Setup(ObjectController* parent, ObjectController* child, LineageUIController* viewer) {
    m_lineage = viewer;
    SetObject(true, parent);
    SetObject(false, child);
    UpdateCurve();
}

void ParentshipRenderer::SetObject(bool parentEnd, ObjectController* preview) {
    auto& ref = parentEnd ? m_parent : m_child;
    auto& sub = parentEnd ? m_parentRecycle : m_childRecycle;
    // The former preview's subscription goes first, or its recycling would still end this line.
    sub.Reset();
    ref = engine::Ref<ObjectController>(preview);
    if (preview) sub = preview->aboutToRecycleEvent().Subscribe([this](ObjectController* o) { ObjectAboutToRecycle(o); });
}

engine::Vec2 ParentshipRenderer::startPos() const {
    if (auto* p = m_parent.get()) return p->gameObject().position().xy();
    if (auto* c = m_child.get()) return HeadOf(*c) + engine::Vec2{0, 0.5f * kUnit};
    return {};
}

engine::Vec2 ParentshipRenderer::endPos() const {
    if (auto* c = m_child.get()) return HeadOf(*c);
    if (auto* p = m_parent.get()) return p->gameObject().position().xy() + engine::Vec2{0, -0.5f * kUnit};
    return {};
}

void ParentshipRenderer::UpdateCurve() {
    if (!m_line) return;
    const float aspect = Aspect();
    const float a = aspect >= 1 ? aspect * 0.5f : 0.5f;
    const engine::Vec2 start = startPos();
    // The end is raised to leave a gap above the head: at 16:9, a is about 0.89 and the gap about
    // 17.8 units; in portrait a stays 0.5 and the gap 10.
    const engine::Vec2 end = endPos() + engine::Vec2{0, a * 0.2f * kUnit};
    const engine::Vec2 v{end.x - start.x, end.y - start.y};
    const engine::Vec2 dv{v.x - m_vector.x, v.y - m_vector.y};
    // m_vector starts at 1e9 on both axes, which lets the first call past this test.
    if (dv.x * dv.x + dv.y * dv.y <= kEpsilon) return;
    m_vector = v;
    m_start = {start.x, start.y, 0};
    m_cachedPnts = CurvedLineUtils::CreateCurve(start, end, a * lineSegmentSize);
    m_line->SetPositions(m_cachedPnts);
    m_line->startWidth = m_line->endWidth = a * lineWidth;
}

void ParentshipRenderer::LateUpdate() {
    if (!m_line) return;
    UpdateCurve();
    const engine::Vec2 s = startPos();
    // After a rebuild m_start already equals the start, so the move is zero and the points are not
    // shifted twice.
    const engine::Vec2 move{s.x - m_start.x, s.y - m_start.y};
    if (move.x * move.x + move.y * move.y > kEpsilon) {
        for (auto& p : m_cachedPnts) p = {p.x + move.x, p.y + move.y, p.z};
        m_start = {s.x, s.y, 0};
        m_line->SetPositions(m_cachedPnts);
    }
}

void ParentshipRenderer::ObjectAboutToRecycle(ObjectController*) {
    if (m_gaveUp) return;
    // Set before the event, so a recycle set off by a listener returns at once. The refs are
    // cleared after it, so listeners can still read parent() and child().
    m_gaveUp = true;
    invalidateEvent.Raise();
    m_parentRecycle.Reset();
    m_childRecycle.Reset();
    m_parent = {};
    m_child = {};
    engine::GameObject::Destroy(&gameObject());
}

void ParentshipRenderer::OnDestroy() {
    m_parentRecycle.Reset();
    m_childRecycle.Reset();
}

}  // namespace game
