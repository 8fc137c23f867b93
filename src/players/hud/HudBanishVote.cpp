/*
 * SetClickedPlayerId stores whom a click pointed at and decides whether the curse button shows;
 * pressing the button runs CurseButtonClicked, which opens the dialog with that stored click.
 * While the dialog is showing, both return early, so an open vote keeps its subject. Start adds
 * the button's subscription and the routine that hides the button once the click has grown old.
 */
#include "players/hud/HudBanishVote.h"

#include "engine/Engine.h"
#include "engine/ui/Templates.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/CursePlayerUIController.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

PlayerController* SelfPlayer() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

double Now() { return engine::Engine::Current().time().time(); }

}  // namespace

void HudBanishVote::Initialize() {
    if (auto* b = curseButton.get()) b->interactable = true;
}

void HudBanishVote::Start() {
    if (auto* b = curseButton.get()) m_subs += b->onClick().Subscribe([this] { CurseButtonClicked(); });
    Show(curseButton, false);
    m_hud.StartRoutine(AutoHideCurseButton());
}

void HudBanishVote::Reset() {
    m_subs.Clear();
    m_curseTokens = 0;
    m_cursePlayerController.reset();
    m_clickedPlayerId = -1;
    m_clickedPlayerX = m_clickedPlayerY = 0;
    m_clickedPlayerCause = BanishCause::NONE;
    m_clickedPlayerTime = 0;
    m_clickedPlayerAgeOverride = -1;
}

// A count above zero does not bring the button up by itself; that waits for the next
// SetClickedPlayerId.
void HudBanishVote::CurseTokenUpdate(int tokens) {
    m_curseTokens = tokens;
    if (tokens == 0) Show(curseButton, false);
}

CursePlayerUIController* HudBanishVote::cursePlayerController() const { return m_cursePlayerController.get(); }

// A dialog that was never made counts as hidden, just like one that is inactive.
bool HudBanishVote::curseUIHidden() const {
    auto* dialog = m_cursePlayerController.get();
    return !dialog || !dialog->gameObject().activeSelf();
}

// The age of a player the registry finds wins over the fallback, which serves only for an id it
// does not know.
float HudBanishVote::KnownAgeOr(int playerId, float fallback) const {
    auto* players = PlayerManager::singleton();
    auto* known = players ? players->FindIPlayer(playerId) : nullptr;
    return known ? known->age() : fallback;
}

void HudBanishVote::SetClickedPlayerId(int playerId, bool isSelf, int x, int y, BanishCause cause, float ageOverride) {
    if (!curseUIHidden()) return;
    // Stored ahead of the checks below, so even a click that shows no button replaces the former
    // target and restarts the hide timer.
    m_clickedPlayerId = playerId;
    m_clickedPlayerTime = Now();
    m_clickedPlayerX = x;
    m_clickedPlayerY = y;
    m_clickedPlayerCause = cause;
    m_clickedPlayerAgeOverride = ageOverride;
    const float age = KnownAgeOr(playerId, ageOverride);
    auto* button = curseButton.get();
    if (!button) return;
    // A click on oneself takes the button away, except for an observer, who goes on to the checks
    // below.
    if (isSelf && !m_hud.mode().observer) {
        button->gameObject().SetActive(false);
        return;
    }
    auto* players = PlayerManager::singleton();
    auto* self = SelfPlayer();
    const float child = CursePlayerUIController::kChildAge;
    // With banishing enabled, one of three is enough: a target below the child age, a token in
    // hand, or a self player below the child age. A missing self player just fails the third test.
    if (players && players->enableBanish() && (age < child || m_curseTokens > 0 || (self && self->age() < child)))
        button->gameObject().SetActive(true);
}

// Polls ten times a second instead of running one timer per click, since every stored click moves
// the start time. A click at 100 s hides the button at the first poll past 130 s; another at 120 s
// moves that to 150 s. An open dialog holds the hiding back until it closes.
engine::Routine HudBanishVote::AutoHideCurseButton() {
    for (;;) {
        co_await engine::Seconds(0.1);
        auto* button = curseButton.get();
        if (button && button->gameObject().activeSelf() && Now() - m_clickedPlayerTime > kCurseButtonTimeout &&
            curseUIHidden())
            button->gameObject().SetActive(false);
    }
}

void HudBanishVote::CurseButtonClicked() {
    // An id of -1 means that nobody has been clicked since the HUD was made or last reset.
    if (m_clickedPlayerId == -1 || !curseUIHidden()) return;
    const float age = KnownAgeOr(m_clickedPlayerId, m_clickedPlayerAgeOverride);
    const float child = CursePlayerUIController::kChildAge;
    // The rule is tested again because tokens and ages may have changed while the button was
    // showing.
    if (m_curseTokens == 0) {
        // Without tokens only a vote that concerns a small child goes on.
        auto* self = SelfPlayer();
        const bool childVote = self ? (age < child || self->age() < child) : age < child;
        if (!childVote) {
            if (auto* b = curseButton.get()) b->gameObject().SetActive(false);
            return;
        }
    }
    // The dialog is made on first use and shown again for later votes. Its reference is stored
    // only once the component is found, so after a failed attempt the next press tries again.
    if (!m_cursePlayerController) {
        if (cursePlayerTemplate.empty()) return;
        auto* o = engine::ui::InstantiateUnder(cursePlayerTemplate, &m_hud.gameObject());
        auto* dialog = o ? o->GetComponentInChildren<CursePlayerUIController>(true) : nullptr;
        if (!dialog) return;
        m_cursePlayerController = engine::Ref<CursePlayerUIController>(dialog);
        auto* v = m_hud.viewer();
        dialog->Initialize(v ? v->map() : nullptr);
    }
    m_cursePlayerController->Display(m_clickedPlayerId, m_clickedPlayerX, m_clickedPlayerY, m_clickedPlayerCause, age);
}

}  // namespace game
