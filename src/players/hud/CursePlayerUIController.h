#pragma once
// The banishment-vote dialog: it highlights the player a click pointed at (the shown player, or that player's
// grave) and asks whether to vote for the player's banishment or, while either side is a small child, to keep
// that player from becoming one's mother or child. OK speaks a line (none for the child case) and sends the
// vote; OK and Cancel both close it, and closing releases the highlight.
#include <string>

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/ICommandHandler.h"

namespace game {

class WorldMap;

class CursePlayerUIController : public engine::Component {
public:
    // Below this age (years) a player counts as a small child.
    static constexpr float kChildAge = 6;

    // ---- set in the template
    engine::Ref<engine::ui::Button> okButton, cancelButton;
    engine::Ref<engine::ui::Text> contentText;

    void Awake() override;
    void OnDisable() override;

    void Initialize(WorldMap* map);
    // Shows the dialog for a player id and the grid cell the click was on.
    void Display(int playerId, int x, int y, BanishCause cause, float targetAge);
    void DisplayInfo(const std::string& playerName, int displayId, float age, bool maleOverride);
    void OnOkClicked();
    void OnCancelClicked();

    bool shown() const { return gameObject().activeSelf(); }
    bool isChildRelated() const { return m_isChildRelated; }
    bool playerMale() const { return m_playerMale; }
    const std::string& playerName() const { return m_playerName; }

private:
    void Hide();

    engine::Ref<WorldMap> m_map;
    int m_playerId = -1;
    std::string m_playerName;
    bool m_playerMale = true;
    int m_clickedPlayerX = 0, m_clickedPlayerY = 0;
    BanishCause m_clickedPlayerCause = BanishCause::NONE;
    bool m_isChildRelated = false;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
