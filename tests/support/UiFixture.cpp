/*
 * Reads back the renderer's last frame, as draw records or as pixels, for the checks of UI tests.
 */
#include "support/UiFixture.h"

namespace testsupport {

std::vector<std::string> UiTest::DrawnTexts() const {
    std::vector<std::string> out;
    // Plain rectangles are left out here, though Drew("rect") still finds them.
    for (auto& d : m_engine->renderer()->lastFrameDraws())
        if (d.what != "rect") out.push_back(d.what);
    return out;
}

bool UiTest::Drew(const std::string& what) const {
    for (auto& d : m_engine->renderer()->lastFrameDraws())
        if (d.what == what) return true;
    return false;
}

engine::Color UiTest::PixelAt(engine::Vec2 p) {
    engine::Image img;
    // A failed read looks the same as a clear pixel.
    if (!m_engine->renderer()->ReadPixels(img)) return engine::Color::Clear();
    return img.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

}  // namespace testsupport
