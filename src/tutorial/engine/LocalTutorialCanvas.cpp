/*
 * Shows the hint text and drives the black screen's opacity over time. The fade calls only set a
 * direction and a starting level in m_lerp; Update moves that level each frame and ApplyLevel
 * writes it as the screen image's alpha. FollowLayer runs last and copies that alpha to a sprite
 * in the world when the canvas is on a world layer, so the image's colour is the one source for
 * both.
 */
#include "tutorial/engine/LocalTutorialCanvas.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

void LocalTutorialCanvas::Show() { gameObject().SetActive(true); }

void LocalTutorialCanvas::SetText(const std::string& inputText) {
    if (title) title->text = inputText;
    Show();
}

// Leaves m_lerp alone; a later FadeFromBlack sets it to 1 itself and so continues from this colour
// without a jump.
void LocalTutorialCanvas::SetBlack() {
    Show();
    if (blackscreen) blackscreen->color = engine::Color(0, 0, 0, 1);
}

void LocalTutorialCanvas::FadeToBlack() {
    Show();
    // The two flags exclude each other, so Update never raises and lowers the level in one frame.
    // A flag stays set after its fade has ended, and tells the last direction asked for.
    m_fadingToBlack = true;
    m_fadingFromBlack = false;
    m_lerp = 0;
}

void LocalTutorialCanvas::FadeFromBlack() {
    Show();
    m_fadingToBlack = false;
    m_fadingFromBlack = true;
    m_lerp = 1;
}

void LocalTutorialCanvas::Start() {
    if (title) title->text.clear();
    m_fadingToBlack = false;
}

void LocalTutorialCanvas::ApplyLevel() {
    // The clamp is needed because the last step can overshoot: 0.98 plus a frame of 0.05 gives
    // 1.03, drawn as 1, and the test in Update then stops the fade.
    if (blackscreen) blackscreen->color = engine::Color(0, 0, 0, std::clamp(m_lerp, 0.f, 1.f));
}

namespace {

constexpr const char* kScreenLayer = "UI";
// A little more than the camera's view, so that no edge shows.
constexpr float kWorldBlackMargin = 1.1f;

}  // namespace

// While the canvas sits on a world layer, the black screen is a world sprite over the camera's view on that
// layer; the screen image stays as it is but is not drawn.
void LocalTutorialCanvas::FollowLayer() {
    const bool inWorld = sortingLayerName != kScreenLayer;
    if (inWorld && !m_worldBlack) {
        // A world object of its own (not under the screen canvas), shown only while the overlay is.
        auto* go = engine::GameObject::Create("WorldBlackScreen");
        go->SetLayer(engine::Layers::NameToLayer("Objects"));
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        if (auto* renderer = engine::Engine::Current().renderer()) {
            engine::Image white;
            white.width = white.height = 4;
            // Sixteen white pixels of four bytes each; white lets SetColor alone decide the shade.
            // At 4 pixels per unit the sprite is one world unit wide, so its scale below equals
            // its size in world units.
            white.rgba.assign(4 * 4 * 4, 255);
            engine::Sprite sprite;
            sprite.texture = renderer->CreateTexture(white, "WorldBlackScreen");
            sprite.rect = engine::Rect(0, 0, 4, 4);
            sprite.pixelsPerUnit = 4;
            sr->sprite = sprite;
        }
        m_worldBlack = engine::Ref<engine::SpriteRenderer>(sr);
    }
    if (auto* image = blackscreen.get()) image->SetEnabled(!inWorld);
    if (auto* sr = m_worldBlack.get()) {
        sr->gameObject().SetActive(inWorld);
        if (!inWorld) return;
        sr->sortingLayer = sortingLayerName;
        sr->sortingOrder = canvas ? canvas->sortingOrder : 0;
        sr->SetColor(engine::Color(0, 0, 0, blackscreen ? blackscreen->color.a : 1));
        if (auto* cam = engine::Engine::Current().FirstActive<engine::Camera>()) {
            const engine::Vec3 c = cam->gameObject().position();
            sr->gameObject().SetPosition({c.x, c.y, 0});
            const engine::Vec2Int screen = engine::ui::Canvas::ScreenSize();
            // With an orthographic size of 5 on a 1920 by 1080 screen, h is 2 * 5 * 1.1 = 11 and w
            // about 19.6. A screen height of zero falls back to a square.
            const float h = 2 * cam->orthographicSize * kWorldBlackMargin;
            const float w = screen.y > 0 ? h * float(screen.x) / float(screen.y) : h;
            sr->gameObject().SetLocalScale({w, h, 1});
        }
    }
}

void LocalTutorialCanvas::OnDisable() {
    // The sprite is not a child of the canvas, so disabling the overlay would otherwise leave it
    // showing.
    if (auto* sr = m_worldBlack.get()) sr->gameObject().SetActive(false);
}

void LocalTutorialCanvas::Update() {
    const float dt = engine::Engine::Current().time().deltaTime();
    if (m_fadingToBlack && m_lerp < 1) {
        m_lerp += dt;
        ApplyLevel();
    }
    if (m_fadingFromBlack && m_lerp > 0) {
        // Half speed: the level falls from 1 to 0 in two seconds, while the rise above takes one.
        m_lerp -= dt / 2;
        ApplyLevel();
    }
    // Still called after a return to "UI" once the sprite exists, since that call hides the sprite
    // and enables the screen image again.
    if (m_worldBlack || sortingLayerName != kScreenLayer) FollowLayer();
}

LocalTutorialCanvas* LocalTutorialCanvas::Create(engine::GameObject* parent) {
    auto* canvas = engine::ui::CreateCanvas("LocalTutorialCanvas", 20000, parent);
    auto* overlay = canvas->gameObject().AddComponent<LocalTutorialCanvas>();
    overlay->canvas = engine::Ref<engine::ui::Canvas>(canvas);
    auto* black = engine::ui::CreatePanel("BlackScreen", &canvas->gameObject(), engine::Color(0, 0, 0, 0));
    black->rectTransform()->Stretch();
    // Neither the black image nor the title takes pointer hits, so the overlay does not block
    // input to what lies beneath.
    black->raycastTarget = false;
    overlay->blackscreen = engine::Ref<engine::ui::Image>(black);
    auto* title = engine::ui::CreateText("Title", &canvas->gameObject(), "", 34);
    title->rectTransform()->Anchor({0.5f, 1.f}, {0.5f, 1.f}, {0, -60}, {1100, 80});
    title->raycastTarget = false;
    overlay->title = engine::Ref<engine::ui::Text>(title);
    return overlay;
}

}  // namespace game
