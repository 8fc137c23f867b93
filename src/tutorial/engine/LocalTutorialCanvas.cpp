#include "tutorial/engine/LocalTutorialCanvas.h"

#include <algorithm>

#include "engine/Engine.h"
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

void LocalTutorialCanvas::SetBlack() {
    Show();
    if (blackscreen) blackscreen->color = engine::Color(0, 0, 0, 1);
}

void LocalTutorialCanvas::FadeToBlack() {
    Show();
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
    if (blackscreen) blackscreen->color = engine::Color(0, 0, 0, std::clamp(m_lerp, 0.f, 1.f));
}

void LocalTutorialCanvas::Update() {
    const float dt = engine::Engine::Current().time().deltaTime();
    if (m_fadingToBlack && m_lerp < 1) {
        m_lerp += dt;
        ApplyLevel();
    }
    if (m_fadingFromBlack && m_lerp > 0) {
        m_lerp -= dt / 2;
        ApplyLevel();
    }
}

LocalTutorialCanvas* LocalTutorialCanvas::Create(engine::GameObject* parent) {
    auto* canvas = engine::ui::CreateCanvas("LocalTutorialCanvas", 20000, parent);
    auto* overlay = canvas->gameObject().AddComponent<LocalTutorialCanvas>();
    overlay->canvas = engine::Ref<engine::ui::Canvas>(canvas);
    auto* black = engine::ui::CreatePanel("BlackScreen", &canvas->gameObject(), engine::Color(0, 0, 0, 0));
    black->rectTransform()->Stretch();
    black->raycastTarget = false;
    overlay->blackscreen = engine::Ref<engine::ui::Image>(black);
    auto* title = engine::ui::CreateText("Title", &canvas->gameObject(), "", 34);
    title->rectTransform()->Anchor({0.5f, 1.f}, {0.5f, 1.f}, {0, -60}, {1100, 80});
    title->raycastTarget = false;
    overlay->title = engine::Ref<engine::ui::Text>(title);
    return overlay;
}

}  // namespace game
