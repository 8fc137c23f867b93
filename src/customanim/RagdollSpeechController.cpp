/*
 * Takes the puppet's line from the input field or from code, filters it and shows it in a bubble.
 * Both sources meet in OnTextEntered, which stores the filtered text, refreshes the bubble and
 * then raises the change event with a flag telling typed text from set text. Refresh creates the
 * bubble when there is first something to show, and SetHeadWdPosition moves it once it exists.
 */
#include "customanim/RagdollSpeechController.h"

#include "core/BadWordFilter.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Templates.h"
#include "players/PlayerSpeechesController.h"

namespace game {

float RagdollSpeechController::CalculateLastDuration(const std::string& text) {
    const auto units = static_cast<int>(engine::Utf8ToUtf16(text).size());
    // Integer division: 12 units give 2 + 3 = 5 seconds, and 4 units give 3. A character outside
    // the 16-bit range, such as most emoji, counts as two units.
    return static_cast<float>(units / 5 + 3);
}

void RagdollSpeechController::SetUserInputField(engine::ui::InputField* field) {
    m_inputField = engine::Ref<engine::ui::InputField>(field);
    // Resets the subscription to the former field first, so passing null leaves none in place.
    m_endEdit = {};
    if (field) m_endEdit = field->onEndEdit().Subscribe([this](const std::string& t) { OnTextEntered(t, true); });
}

void RagdollSpeechController::SetText(const std::string& text) {
    std::string held = text;
    if (auto* field = m_inputField.get()) {
        // Set without notification, because OnTextEntered is called directly below with typed =
        // false.
        field->SetTextWithoutNotify(text);
        held = field->text();
    }
    OnTextEntered(held, false);
}

void RagdollSpeechController::OnTextEntered(const std::string& text, bool typed) {
    const auto lists = BadWordFilter::ListsForLanguage(GlobalSettingsManager::instance().firstLanguage());
    // The stored text is the filtered one; the input field itself is not rewritten with it.
    m_textValue = CultureManager::instance().censorBannedWord(BadWordFilter::instance().Filter(text, lists));
    Refresh();
    textChangedEvent.Raise(m_textValue, typed);
}

void RagdollSpeechController::SetColor(engine::Color color) {
    m_color = color;
    if (auto* field = m_inputField.get(); field && field->textComponent) field->textComponent->color = color;
    Refresh();
    colorChangedEvent.Raise(color);
}

void RagdollSpeechController::SetSizeLevel(int level) {
    m_sizeLevel = level;
    Refresh();
}

void RagdollSpeechController::EnableInteraction(bool on) {
    if (auto* field = m_inputField.get()) field->interactable = on;
}

void RagdollSpeechController::Refresh() {
    if (m_textValue.empty()) {
        // An empty line hides the bubble but keeps it for the next text.
        if (m_textController) m_textController->gameObject().SetActive(false);
        return;
    }
    if (!m_textController) {
        auto& scenes = engine::Engine::Current().scenes();
        if (bubbleTemplate == PlayerSpeechesController::kPanelTemplate && !scenes.HasTemplate(bubbleTemplate))
            PlayerSpeechesController::RegisterPanelTemplate(scenes);
        engine::GameObject* made = engine::ui::InstantiateUnder(bubbleTemplate, &gameObject());
        m_textController = made ? made->GetComponentInChildren<TypedTextController>(true) : nullptr;
        // If creation fails the pointer stays null, so the next Refresh with text tries again.
        if (!m_textController) return;
    }
    m_textController->gameObject().SetActive(true);
    m_textController->SetText(m_textValue, CalculateLastDuration(m_textValue), m_color, m_sizeLevel);
}

void RagdollSpeechController::SetHeadWdPosition(engine::Vec3 p) {
    if (!m_textController) return;
    auto* camera = engine::Engine::Current().FirstActive<engine::Camera>();
    auto* canvas = engine::ui::CanvasOf(&m_textController->gameObject());
    if (!camera || !canvas) return;
    // The half unit is added in world space, before projection: a head at y = 2 is projected from
    // 2.5.
    const engine::Vec2 screen = camera->WorldToScreen({p.x, p.y + 0.5f}, engine::ui::Canvas::ScreenSize());
    engine::ui::SetCanvasPosition(*engine::ui::RectOf(&m_textController->gameObject()), canvas->ScreenToCanvas(screen));
}

}  // namespace game
