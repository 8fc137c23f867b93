#pragma once
// The about dialog: who made the game and on whose servers its worlds run, with an OK button that shows after a
// delay (the start scene shows it once per full version with 5 seconds, the settings dialog at once).
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class AboutInformationUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> titleText, contentsText;
    engine::Ref<engine::ui::Button> okButton;

    void Awake() override;
    // Shows the dialog (nothing while it is shown); its OK button after delayToShowOk seconds of game time.
    void Display(float delayToShowOk);
    void OnOKClicked();
    // A link of the contents: opened in the system browser.
    void OnHyperLinkClicked(const std::string& address);
    // Enter or Escape is OK once the button shows.
    void Update() override;

    // The texts of the dialog.
    static std::string ContentsText();

private:
    engine::Routine ShowOkLater(float seconds);
    engine::Subscription m_ok;
    std::shared_ptr<engine::RoutineState> m_delay;
};

}  // namespace game
