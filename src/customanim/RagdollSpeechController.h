#pragma once
// The speech line of the editor's puppet: the text typed into the editor's input field, filtered by the
// bad-word lists and the banned words, shown as a speech bubble above the character's head.
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class InputField;
}

namespace game {

class TypedTextController;

class RagdollSpeechController : public engine::Component {
public:
    // ---- authored: the bubble's template
    std::string bubbleTemplate = "TypedTextPanel";

    engine::Event<const std::string&, bool> textChangedEvent;  // the text, typed by the user
    engine::Event<engine::Color> colorChangedEvent;

    const std::string& text() const { return m_textValue; }
    // Puts the text into the input field and takes it back as the field holds it (not typed).
    void SetText(const std::string& text);
    engine::Color color() const { return m_color; }
    void SetColor(engine::Color color);
    int sizeLevel() const { return m_sizeLevel; }
    void SetSizeLevel(int level);
    float textLastDuration() const { return m_textValue.empty() ? 0.0f : CalculateLastDuration(m_textValue); }
    // Seconds a line stays: a fifth of its length (in 16-bit units, whole) plus three.
    static float CalculateLastDuration(const std::string& text);

    void SetUserInputField(engine::ui::InputField* field);
    void EnableInteraction(bool on);
    // Places the bubble at the screen point of a world position half a unit above it.
    void SetHeadWdPosition(engine::Vec3 worldPosition);
    void OnTextEntered(const std::string& text, bool typed);

    TypedTextController* bubble() const { return m_textController; }

private:
    void Refresh();
    TypedTextController* m_textController = nullptr;
    engine::Ref<engine::ui::InputField> m_inputField;
    engine::Subscription m_endEdit;
    std::string m_textValue;
    engine::Color m_color = engine::Color::Black();
    int m_sizeLevel = 0;
};

}  // namespace game
