#pragma once
// The tutorial's overlay: a one-line hint that the lesson steps set, and a full-screen black image shown at
// once or faded in over one second and out over two.
#include <string>

#include "engine/Object.h"

namespace engine::ui {
class Canvas;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class LocalTutorialCanvas : public engine::Component {
public:
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Image> blackscreen;
    // "UI": above everything; "Objects": among the world's objects, by the canvas's sorting order.
    std::string sortingLayerName = "UI";

    void SetText(const std::string& inputText);
    void SetBlack();
    void FadeToBlack();
    void FadeFromBlack();

    void Start() override;
    void Update() override;

    float fadeLevel() const { return m_lerp; }
    bool fadingToBlack() const { return m_fadingToBlack; }
    bool fadingFromBlack() const { return m_fadingFromBlack; }

    // The overlay as the tutorial scene holds it: a canvas above the world with the hint near the top and the
    // black screen over everything.
    static LocalTutorialCanvas* Create(engine::GameObject* parent = nullptr);

private:
    void Show();
    void ApplyLevel();

    bool m_fadingToBlack = false;
    float m_lerp = 0;
    bool m_fadingFromBlack = false;
};

}  // namespace game
