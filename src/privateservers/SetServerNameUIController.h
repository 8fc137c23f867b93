#pragma once
// The dialog in which the owner names a server before its first start: at most 20 characters, confirmed only
// for 1 to 20; closing it calls nothing back. Each dialog is used once.
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class InputField;
class Text;
}  // namespace engine::ui

namespace game {

class SetServerNameUIController : public engine::Component {
public:
    static constexpr int kMaxLength = 20;
    engine::Ref<engine::ui::Text> descriptionText;
    engine::Ref<engine::ui::InputField> nameInputField;
    engine::Ref<engine::ui::Button> okButton, closeButton;

    void Show(std::function<void(const std::string&)> callback);
    void Close();

private:
    static bool Acceptable(const std::string& text);
    std::function<void(const std::string&)> m_callback;
    engine::SubscriptionSet m_subscriptions;
};

}  // namespace game
