#pragma once
// A headless renderer with a canvas one unit a pixel, and pointer and key events injected as the platform
// would send them.
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/ui/Controls.h"
#include "support/EngineFixture.h"

namespace testsupport {

class UiTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        NewScene();
        canvas = engine::ui::CreateCanvas("Canvas");
        canvas->scaleMode = engine::ui::Canvas::ScaleMode::ConstantPixelSize;
        root = &canvas->gameObject();
    }
    engine::Input& input() { return engine::Input::Get(); }
    // The screen point at the centre of an element (or at a share of its rectangle, (0, 0) bottom left).
    static engine::Vec2 ScreenOf(engine::GameObject* o, engine::Vec2 share = {0.5f, 0.5f}) {
        auto* rt = o->GetComponent<engine::ui::RectTransform>();
        const engine::Rect r = rt->rect();
        return engine::ui::LocalToScreen(*rt, {r.x + r.width * share.x, r.y + r.height * share.y});
    }
    void Press(engine::Vec2 p) {
        input().Inject(engine::InputEvent::MouseDown(p));
        Step();
    }
    void MoveTo(engine::Vec2 p) {
        input().Inject(engine::InputEvent::MouseMove(p));
        Step();
    }
    void Release(engine::Vec2 p) {
        input().Inject(engine::InputEvent::MouseUp(p));
        Step();
    }
    void Click(engine::Vec2 p) {
        Press(p);
        Release(p);
    }
    void Click(engine::GameObject* o) { Click(ScreenOf(o)); }
    // A press, moves in steps of one frame, and a release at the last point.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 5) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(engine::Vec2::Lerp(from, to, static_cast<float>(i) / steps));
        Release(to);
    }
    void Type(const std::string& text) {
        input().Inject(engine::InputEvent::Typed(text));
        Step();
    }
    void Key(engine::Key k) {
        input().Inject(engine::InputEvent::KeyPress(k));
        Step();
    }
    // The texts drawn in the last frame, in drawing order.
    std::vector<std::string> DrawnTexts() const;
    // Whether the last frame drew a record with this text.
    bool Drew(const std::string& what) const;
    engine::Color PixelAt(engine::Vec2 p);
    // Colours as the screen holds them (eight bits a channel).
    static bool SameColor(engine::Color a, engine::Color b) {
        return a.R8() == b.R8() && a.G8() == b.G8() && a.B8() == b.B8() && a.A8() == b.A8();
    }

    engine::ui::Canvas* canvas = nullptr;
    engine::GameObject* root = nullptr;
};

}  // namespace testsupport
