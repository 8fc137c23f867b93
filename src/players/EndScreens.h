#pragma once
// The two screens a game ends in: "death" (after every end of a started game) and "rejected" (a refused login
// or a failed connect). Each reads its process-wide record, shows its texts through the localization front and
// returns to the lobby with its OK button, which works one second after the screen started.
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"

namespace game {

class DeathUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> titleText, ageLabelText, ageValueText, reasonLabelText, reasonValueText;
    engine::Ref<engine::GameObject> lifeScoreView;
    engine::Ref<engine::ui::Text> lifeScoreLabel, lifeScoreValue;
    engine::Ref<engine::ui::Button> okButton;

    void Start() override;
    void OnClicked();
    // The reason text of the death record.
    static std::string ReasonText();

private:
    engine::Routine Show();
    engine::Subscription m_ok;
};

class RejectionUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> titleText, reasonValueText;
    engine::Ref<engine::ui::Button> okButton;

    void Start() override;
    void OnClicked();
    // The reason text of the rejection record; empty when the scene's text stays.
    static std::string ReasonText();

private:
    engine::Routine Show();
    engine::Subscription m_ok;
};

// Leaves an end screen: to the lobby, or (when the client runs without one, as with --connect) ends the run.
void ReturnToLobby();

void BuildDeathScene(engine::Scene& scene);
void BuildRejectedScene(engine::Scene& scene);

}  // namespace game
