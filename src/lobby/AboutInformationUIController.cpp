/*
 * Runs a dialog that is hidden from Awake until Display, and closed by its OK button. Display
 * either shows the button at once or starts a routine that shows it later, and the keyboard
 * shortcut in Update follows the button's visibility.
 */
#include "lobby/AboutInformationUIController.h"

#include "core/CultureManager.h"
#include "engine/Input.h"
#include "engine/ui/Dialogs.h"

namespace game {

std::string AboutInformationUIController::ContentsText() {
    return Tr::ui("Hearthgrid is made by a small independent team.") + "\n\n" +
           Tr::ui("Its worlds run on servers kept by their communities.");
}

void AboutInformationUIController::Awake() {
    gameObject().SetActive(false);
    auto* ok = okButton.get();
    if (ok) {
        m_ok = ok->onClick().Subscribe([this] { OnOKClicked(); });
        ok->gameObject().SetActive(false);
    }
    if (auto* t = titleText.get()) t->text = Tr::ui("About");
    if (ok)
        if (auto* label = ok->gameObject().GetComponentInChildren<engine::ui::Text>(true))
            label->text = Tr::ui("I understand");
    // The contents hold no links of their own; a link would open through OnHyperLinkClicked.
    if (auto* t = contentsText.get()) t->text = ContentsText();
}

void AboutInformationUIController::Display(float delayToShowOk) {
    if (gameObject().activeInHierarchy()) return;
    gameObject().SetActive(true);
    auto* ok = okButton.get();
    // A delay of zero or less needs no routine.
    if (delayToShowOk <= 0) {
        if (ok) ok->gameObject().SetActive(true);
        return;
    }
    // The button may still be visible from an earlier display, and while it is hidden Update
    // ignores the keys too.
    if (ok) ok->gameObject().SetActive(false);
    m_delay = StartRoutine(ShowOkLater(delayToShowOk));
}

engine::Routine AboutInformationUIController::ShowOkLater(float seconds) {
    co_await engine::Seconds(seconds);
    // The reference is read again after the wait, since the button may have gone meanwhile.
    if (auto* ok = okButton.get()) ok->gameObject().SetActive(true);
}

void AboutInformationUIController::OnOKClicked() { gameObject().SetActive(false); }

void AboutInformationUIController::OnHyperLinkClicked(const std::string& address) {
    engine::ui::Dialogs::OpenURL(address);
}

void AboutInformationUIController::Update() {
    auto* ok = okButton.get();
    // While an alert is shown, the keys are left to it.
    if (!ok || !ok->gameObject().activeInHierarchy() || engine::ui::Dialogs::IsAlertShown()) return;
    auto& in = engine::Input::Get();
    // Pressing the button takes the same path as a click, through the subscription made in Awake.
    if (in.UseKeyDown(engine::Key::Return) || in.UseKeyDown(engine::Key::Escape)) ok->Press();
}

}  // namespace game
