/*
 * Subscribes to the scroll view in Awake and turns the content's position into an offset of
 * _DetailTex at each scroll; m_sub holds the subscription.
 */
#include "core/ui/TextureOffsetController.h"

namespace game {

void TextureOffsetController::Awake() {
    m_image = GetComponent<engine::ui::Image>();
    if (auto* sv = scrollView.get()) m_sub = sv->onValueChanged().Subscribe([this](engine::Vec2) { OnScroll(); });
    if (!m_image || !m_image->material) return;
    if (auto* detail = m_image->material->Find("_DetailTex"); detail && detail->texture)
        m_scaler = {1.f / detail->texture->width, 1.f / detail->texture->height};
    // The image's own copy, so that other images keep theirs still.
    m_image->material = std::make_shared<engine::ui::UiMaterial>(*m_image->material);
}

void TextureOffsetController::OnScroll() {
    auto* sv = scrollView.get();
    if (!sv || !m_image || !m_image->material || !sv->content) return;
    if (auto* detail = m_image->material->Find("_DetailTex")) {
        const engine::Vec2 p = sv->content->anchoredPosition;
        // With a texture 256 texels wide, content at x = 64 gives an offset of -64 / 256 = -0.25.
        detail->offset = {-(p.x * m_scaler.x), -(p.y * m_scaler.y)};
    }
}

}  // namespace game
