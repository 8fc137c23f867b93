#pragma once
// The rate prompt the lobby shows once after the death screen armed it: "Rate" opens the distribution channel's
// rating address, "Later" and "Don't Ask Again" close it. Enter rates, Escape is later.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class RatePromptUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> titleText, messageText;
    engine::Ref<engine::ui::Button> rateButton, laterButton, neverButton;

    void Awake() override;
    void Update() override;
    void Show(const std::string& title, const std::string& message);

private:
    engine::SubscriptionSet m_subs;
};

}  // namespace game
