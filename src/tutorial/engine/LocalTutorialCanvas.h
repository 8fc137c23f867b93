#pragma once
// The tutorial's overlay: a one-line hint that the lesson steps set, and a full-screen black image shown at
// once or faded in over one second and out over two.
#include <string>

#include "engine/Object.h"

namespace engine {
class SpriteRenderer;
}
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
    // "UI": above everything; any other sorting layer of the world ("Objects"): the black screen is drawn
    // among the world's objects on that layer, at the canvas's sorting order (what sorts higher stays in front).
    std::string sortingLayerName = "UI";

    void SetText(const std::string& inputText);
    void SetBlack();
    void FadeToBlack();
    void FadeFromBlack();

    void Start() override;
    void Update() override;
    void OnDisable() override;

    float fadeLevel() const { return m_lerp; }
    bool fadingToBlack() const { return m_fadingToBlack; }
    bool fadingFromBlack() const { return m_fadingFromBlack; }

    // The overlay as the tutorial scene holds it: a canvas above the world with the hint near the top and the
    // black screen over everything.
    static LocalTutorialCanvas* Create(engine::GameObject* parent = nullptr);

    // The black screen as drawn among the world's objects (none until the layer is first switched).
    engine::SpriteRenderer* worldBlack() const { return m_worldBlack.get(); }

private:
    void Show();
    void ApplyLevel();
    void FollowLayer();
    engine::Ref<engine::SpriteRenderer> m_worldBlack;

    bool m_fadingToBlack = false;
    float m_lerp = 0;
    bool m_fadingFromBlack = false;
};

}  // namespace game
