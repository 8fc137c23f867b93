/*
 * Draws the frame-time label from the UI system's GUI event. Update smooths the time and LabelText
 * formats it; the subscription lasts from OnEnable to OnDisable.
 */
#include "core/ui/FPSDisplayUtil.h"

#include <cstdio>

#include "core/FrameCounter.h"
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace game {

void FPSDisplayUtil::Update() { deltaTime += (engine::GetTime().unscaledDeltaTime() - deltaTime) * 0.1f; }

std::string FPSDisplayUtil::LabelText() const {
    char buf[128];
    // Avoids dividing by zero before the first Update.
    const float fps = deltaTime > 0 ? 1.f / deltaTime : 0;
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps), %d ticks", deltaTime * 1000.f, fps, FrameCounter::ticks());
    return buf;
}

void FPSDisplayUtil::OnEnable() {
    m_gui = engine::ui::UiSystem::Get().guiEvent().Subscribe([this](engine::IRenderer& r) {
        const engine::Vec2Int screen = engine::ui::Canvas::ScreenSize();
        // A screen 720 high gives size 14 and a box 28 high.
        const int s = FontSizeFor(screen.y);
        // Light text with a dark shadow one pixel below right: readable over light and dark screens alike.
        const engine::Rect box(0, 0, static_cast<float>(screen.x), static_cast<float>(2 * s));
        const std::string text = LabelText();
        engine::ui::DrawLabel(r, box, text, s, engine::Color(0, 0, 0, 0.9f), engine::ui::TextAnchor::LowerRight);
        engine::ui::DrawLabel(r, engine::Rect(box.x, box.y, box.width - 1, box.height - 1), text, s,
                              engine::Color(0.95f, 0.97f, 1, 1), engine::ui::TextAnchor::LowerRight);
    });
}

void FPSDisplayUtil::OnDisable() { m_gui.Reset(); }

}  // namespace game
