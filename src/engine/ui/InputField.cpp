/*
 * Keeps the edited text apart from the component that shows it. While focused, each frame's typed
 * text and keys go through SetText, which cuts, refreshes the display and reports changes; each
 * way of ending an edit meets in EndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/Input.h"
#include "engine/Utf8.h"

namespace engine::ui {

void InputField::SetTextWithoutNotify(const std::string& t) {
    m_text = characterLimit > 0 ? Utf8Prefix(t, static_cast<size_t>(characterLimit)) : t;
    Refresh();
}

void InputField::SetText(const std::string& t) {
    const std::string before = m_text;
    SetTextWithoutNotify(t);
    // Compared after the cut: with a limit of 3, setting "abcd" over "abc" reports nothing.
    if (m_text != before) m_onValueChanged.Raise(m_text);
}

void InputField::Refresh() {
    if (auto* tc = textComponent.get()) {
        if (contentType == ContentType::Password)
            tc->text = std::string(Utf8Length(m_text), '*');
        else
            tc->text = m_text;
        tc->supportRichText = false;
    }
    if (auto* p = placeholder.get()) p->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
    if (m_focused || !IsInteractable()) return;
    m_focused = true;
    // Taken only when the focus is gained; a repeated call returns above and keeps the text to
    // restore.
    m_original = m_text;
    Input::Get().SetTextInput(true);
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool restore) {
    if (!m_focused) return;
    // Cleared first, so that a nested call, such as through OnDeselect, returns at once and the
    // end is reported once.
    m_focused = false;
    Input::Get().SetTextInput(false);
    // Restored before the event, so its listeners receive the final text.
    if (restore) SetText(m_original);
    m_onEndEdit.Raise(m_text);
    if (UiSystem::Exists() && UiSystem::Get().selected() == gameObjectPtr()) UiSystem::Get().SetSelected(nullptr);
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { EndEdit(false); }
void InputField::OnDisable() {
    Selectable::OnDisable();
    EndEdit(false);
}

void InputField::Update() {
    Selectable::Update();
    if (!m_focused) return;
    Input& in = Input::Get();
    for (const std::string& typed : in.typedText()) {
        std::u32string cur = DecodeUtf8(m_text);
        for (char32_t c : DecodeUtf8(typed)) {
            if (c == U'\n' || c == U'\r') continue;
            // Counts code points, not bytes.
            if (characterLimit > 0 && cur.size() >= static_cast<size_t>(characterLimit)) break;
            cur.push_back(c);
        }
        SetText(EncodeUtf8(cur));
    }
    for (Key k : in.keysDown()) {
        // Return or Escape ends the edit, and the frame's remaining keys are then ignored.
        if (!m_focused) break;
        if (k == Key::Backspace) {
            std::u32string cur = DecodeUtf8(m_text);
            if (!cur.empty()) {
                cur.pop_back();
                SetText(EncodeUtf8(cur));
            }
        } else if (k == Key::Return) {
            EndEdit(false);
        } else if (k == Key::Escape) {
            EndEdit(true);
        }
    }
}

}  // namespace engine::ui
