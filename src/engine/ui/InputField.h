#pragma once
// A one-line text field: pressing it takes the focus (and starts the platform's text input); typed text is
// added up to the character limit (in characters, 0: none); Backspace removes the last character; Return or
// a press elsewhere ends the edit; Escape ends it and restores the text it had when the edit began. The
// placeholder shows while the text is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Selectable {
public:
    enum class ContentType { Standard, Password };
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    Event<const std::string&>& onValueChanged() { return m_onValueChanged; }
    Event<const std::string&>& onEndEdit() { return m_onEndEdit; }

    const std::string& text() const { return m_text; }
    void SetText(const std::string& t);  // cut to the limit; reports a change
    void SetTextWithoutNotify(const std::string& t);
    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override { Refresh(); }
    void Update() override;
    void OnDisable() override;
    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnSelect() override;
    void OnDeselect() override;

private:
    void Refresh();
    void EndEdit(bool restore);
    std::string m_text, m_original;
    bool m_focused = false;
    Event<const std::string&> m_onValueChanged, m_onEndEdit;
};

}  // namespace engine::ui
