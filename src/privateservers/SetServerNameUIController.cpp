/*
 * Runs the naming dialog from Show to its destruction. Show stores the callback, fills in the
 * texts, wires the field and the buttons, and brings the object to the front. Each edit switches
 * the OK button on or off, and a confirmed name goes to the callback before the dialog destroys
 * itself.
 */
#include "privateservers/SetServerNameUIController.h"

#include "core/CultureManager.h"
#include "engine/Utf8.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

// Measures with the engine's UTF-8 length, since size() would count bytes.
bool SetServerNameUIController::Acceptable(const std::string& text) {
    const size_t n = engine::Utf8Length(text);
    return n >= 1 && n <= static_cast<size_t>(kMaxLength);
}

void SetServerNameUIController::Show(std::function<void(const std::string&)> callback) {
    m_callback = std::move(callback);
    // Dropping the earlier handlers first keeps a repeated Show from answering one click twice.
    m_subscriptions.Clear();
    if (descriptionText)
        descriptionText->text =
            Tr::ui("This is the first time you start your server. Please name your server before you activate it.") +
            "\n\n" + Tr::ui("Note: You cannot change the name after you set it here.");
    if (auto* field = nameInputField.get()) {
        field->characterLimit = kMaxLength;
        if (auto* placeholder = dynamic_cast<engine::ui::Text*>(field->placeholder.get()))
            placeholder->text = CultureManager::Format(Tr::ui("Type up to {0} characters"), {std::to_string(kMaxLength)});
        field->SetTextWithoutNotify("");
        m_subscriptions += field->onValueChanged().Subscribe([this](const std::string& text) {
            if (okButton) okButton->interactable = Acceptable(text);
        });
    }
    if (okButton) {
        // The field was emptied without a notification, so the change handler has not run and the
        // button must be switched off here.
        okButton->interactable = false;
        m_subscriptions += okButton->onClick().Subscribe([this] {
            const std::string name = nameInputField ? nameInputField->text() : std::string();
            if (!Acceptable(name)) return;
            // Calls a copy, so the running function survives if the callback replaces m_callback.
            auto cb = m_callback;
            if (cb) cb(name);
            Close();
        });
    }
    if (closeButton) m_subscriptions += closeButton->onClick().Subscribe([this] { Close(); });
    gameObject().SetActive(true);
    gameObject().SetAsLastSibling();
}

void SetServerNameUIController::Close() { engine::GameObject::Destroy(&gameObject()); }

}  // namespace game
