#pragma once
// The HUD's banishment vote: the player (or grave, or cell's last changer) a click pointed at, the curse tokens,
// the curse button that offers the vote and the dialog it opens.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "players/ICommandHandler.h"

namespace game {

class CursePlayerUIController;
class GameUIController;

class HudBanishVote {
public:
    // The curse button hides this long after the last click that pointed at a player (seconds).
    static constexpr float kCurseButtonTimeout = 30;

    explicit HudBanishVote(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    std::string cursePlayerTemplate;
    engine::Ref<engine::ui::Button> curseButton;

    // ---- the HUD's hooks
    void Initialize();
    void Start();
    void OnDestroy() { m_subs.Clear(); }
    // Forgets the session: no tokens, no clicked player (the dialog is removed with what was made on demand).
    void Reset();

    void CurseTokenUpdate(int tokens);
    void SetClickedPlayerId(int playerId, bool isSelf, int x, int y, BanishCause cause, float ageOverride);
    void CurseButtonClicked();
    bool curseUIHidden() const;
    int curseTokens() const { return m_curseTokens; }
    int clickedPlayerId() const { return m_clickedPlayerId; }
    BanishCause clickedPlayerCause() const { return m_clickedPlayerCause; }
    CursePlayerUIController* cursePlayerController() const;

private:
    engine::Routine AutoHideCurseButton();
    float KnownAgeOr(int playerId, float fallback) const;

    GameUIController& m_hud;
    int m_curseTokens = 0;
    engine::Ref<CursePlayerUIController> m_cursePlayerController;
    int m_clickedPlayerId = -1;
    int m_clickedPlayerX = 0, m_clickedPlayerY = 0;
    BanishCause m_clickedPlayerCause = BanishCause::NONE;
    double m_clickedPlayerTime = 0;
    float m_clickedPlayerAgeOverride = -1;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
