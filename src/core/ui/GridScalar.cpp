/*
 * Keeps the grid's square cells fitted by comparing the rectangle's width with the last one laid
 * out in each Update; a new height or child count takes effect at the next width change or direct
 * call of Layout.
 */
#include "core/ui/GridScalar.h"

#include <cmath>

namespace game {

namespace {
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-30f * 8);
}
}  // namespace

void GridScalar::Start() {
    m_grid = GetComponent<engine::ui::GridLayoutGroup>();
    m_rect = engine::ui::RectOf(&gameObject());
    Layout();
    m_width = m_rect->size().x;
}

void GridScalar::Update() {
    if (!m_rect) return;
    const float w = m_rect->size().x;
    if (Approximately(w, m_width)) return;
    Layout();
    m_width = w;
}

void GridScalar::Layout() {
    if (!m_grid || !m_rect) return;
    const float n = static_cast<float>(gameObject().childCount());
    const engine::Vec2 size = m_rect->size();
    const auto& pad = m_grid->padding;
    float cell = size.y;
    // With height 100, width 320, no padding, spacing 10 and 4 children, the row needs 430, so the
    // cell shrinks to (320 - 30) / 4 = 72.5.
    if (pad.left + pad.right + n * cell + (n - 1) * m_grid->spacing.x > size.x)
        cell = (size.x - pad.left - pad.right - (n - 1) * m_grid->spacing.x) / n;
    m_grid->cellSize = {cell, cell};
}

}  // namespace game
