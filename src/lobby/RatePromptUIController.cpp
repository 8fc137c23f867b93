/*
 * Connects three buttons that all end by hiding the prompt, and turns keys into presses of those
 * buttons, so keyboard and pointer run the same handlers. Show fills in the texts and brings the
 * prompt up.
 */
#include "lobby/RatePromptUIController.h"

#include "core/CultureManager.h"
#include "core/services/RatePrompt.h"
#include "core/publisher/SdkManager.h"
#include "engine/Input.h"
#include "engine/ui/Dialogs.h"

namespace game {

void RatePromptUIController::Awake() {
    auto close = [this] { gameObject().SetActive(false); };
    if (auto* b = rateButton.get())
        m_subs += b->onClick().Subscribe([close] {
            // The address depends on the channel and is looked up at the press; when it is empty,
            // the prompt just closes.
            const std::string address = RatePrompt::RatingAddress(SdkManager::Instance()->channelName());
            if (!address.empty()) engine::ui::Dialogs::OpenURL(address);
            close();
        });
    if (auto* b = laterButton.get()) m_subs += b->onClick().Subscribe(close);
    if (auto* b = neverButton.get()) m_subs += b->onClick().Subscribe(close);
}

void RatePromptUIController::Show(const std::string& title, const std::string& message) {
    if (auto* t = titleText.get()) t->text = title;
    if (auto* t = messageText.get()) t->text = message;
    // Moved behind its siblings in order, so that it is drawn over them.
    gameObject().SetAsLastSibling();
    gameObject().SetActive(true);
}

void RatePromptUIController::Update() {
    // While an alert is shown, the keys are left to it.
    if (engine::ui::Dialogs::IsAlertShown()) return;
    auto& in = engine::Input::Get();
    if (in.UseKeyDown(engine::Key::Return)) {
        if (auto* b = rateButton.get()) b->Press();
    } else if (in.UseKeyDown(engine::Key::Escape) || in.UseKeyDown(engine::Key::Back)) {
        if (auto* b = laterButton.get()) b->Press();
    }
}

}  // namespace game
