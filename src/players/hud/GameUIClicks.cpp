// The HUD's answers to clicks on the world: the description line for an object, a cell's last change or a
// player, the transition hints of what was picked, the book and eat buttons, and the banishment-vote target
// with its curse button and dialog.
#include <cmath>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/ui/Templates.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/CursePlayerUIController.h"
#include "players/hud/GameUIController.h"
#include "world/ControlledObjectController.h"
#include "world/EPickedLocation.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TileChangeLog.h"
#include "world/TransitionBrowser.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

// Null both without a registry and while there is no own player, so callers need only one check.
PlayerController* SelfPlayer() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

std::string ObjectText(const ObjectController& obj) {
    return Tr::objects(ObjectManager::TrimComments(obj.rawData().description));
}

// Searches the raw description, because ObjectText trims the comments from it before translating.
bool IsGrave(const ObjectController& obj) { return obj.rawData().description.find("origGrave") != std::string::npos; }

double Now() { return engine::Engine::Current().time().time(); }

}  // namespace

// The subscriptions go into m_subs and last until that set is cleared. Without an
// InteractionManager at the time of the call nothing is subscribed, and nothing here tries again
// later.
void GameUIController::ListenToClicks() {
    auto* im = InteractionManager::singleton();
    if (!im) return;
    m_subs += im->objectClickedEvent.Subscribe(
        [this](ObjectController* o, bool shortClick, const TileChangeLog* log) { OnObjectClicked(o, shortClick, log); });
    m_subs += im->emptyClickedEvent.Subscribe(
        [this](const TileChangeLog* log, bool shortClick) { OnEmptyClicked(log, shortClick); });
    m_subs += im->playerClickedEvent.Subscribe([this](PlayerController* p, bool shortClick) { OnPlayerClicked(p, shortClick); });
    m_subs += im->observeTargetPickedEvent.Subscribe([this](PlayerController* p) { OnObserveTargetPicked(p != nullptr); });
    m_subs += im->worldMapClickedEvent.Subscribe([this] { OnWorldMapClicked(); });
}

std::string GameUIController::descriptionText() const {
    auto* t = generalInfoText.get();
    return t ? t->text : std::string();
}

// ---- transition hints

void GameUIController::MakeTransitionPreviewer() {
    // The hint browser is made at most once; without a template the HUD has none, and the methods
    // that use it return early on null.
    if (transitionPreviewTemplate.empty() || m_transitionPreviewer) return;
    // Under the buttons (after the speech panels), so that the book button stays on top of the open book.
    auto* o = engine::ui::InstantiateUnder(transitionPreviewTemplate, &gameObject(), 1);
    auto* browser = o ? o->GetComponentInChildren<TransitionPreviewController>(true) : nullptr;
    if (!browser) return;
    m_transitionPreviewer = engine::Ref<TransitionPreviewController>(browser);
    GiveViewerToTransitionPreviewer();
}

TransitionPreviewController* GameUIController::transitionPreviewer() const { return m_transitionPreviewer.get(); }

// Id 0 stands for no subject: it is passed for a null object and for the wound a dying player
// holds, so hints of an earlier object do not stay up.
void GameUIController::RefreshTransitionHints(ObjectController* obj, EPickedLocation loc) {
    auto* browser = transitionPreviewer();
    if (!browser) return;
    auto* self = SelfPlayer();
    // A dying player holds its wound: that is no subject for hints.
    const bool wound = obj && self && self->isDying() && self->heldObject() == obj;
    if (obj && !wound)
        browser->Display(obj->id(), loc);
    else
        browser->Display(0, EPickedLocation::HandHeld);
}

void GameUIController::RefreshHandHeldHints(ObjectController* held) {
    RefreshTransitionHints(held, EPickedLocation::HandHeld);
}

// Does nothing until both the browser and the viewer exist, so it can be called from either side,
// whichever arrives last.
void GameUIController::GiveViewerToTransitionPreviewer() {
    if (auto* browser = transitionPreviewer(); browser && m_viewer) browser->SetViewer(m_viewer.get());
}

void GameUIController::BookButtonClicked() {
    auto* browser = transitionPreviewer();
    if (!browser) return;
    // Opening the book first points it at what the player holds now, since the last subject may
    // have been an object clicked on the ground. Closing it leaves the subject alone.
    if (!browser->visible()) {
        auto* self = SelfPlayer();
        RefreshTransitionHints(self ? self->heldObject() : nullptr, EPickedLocation::HandHeld);
    }
    browser->SetVisible(!browser->visible());
}

void GameUIController::EatButtonClicked() {
    if (auto* im = InteractionManager::singleton()) im->UseCurrentHoldingOnSelf();
}

// ---- the description line

void GameUIController::RefreshDescriptionText(ObjectController* obj) {
    // The caller must pass a non-null object. For a pet the line grows from the inside out: "Dog"
    // becomes "Loyal Dog", then "Rex, Loyal Dog" if it has a name, then "Rex, Loyal Dog - 3/10
    // energy" if its food capacity is above zero.
    std::string line = ObjectText(*obj);
    if (auto* pet = obj->parentController()) {
        line = CultureManager::Format(Tr::ui("Loyal {0:name of a dog breed}"), {line});
        if (!pet->Name.empty()) line = CultureManager::Format("{0}, {1}", {pet->Name, line});
        if (pet->FoodCapacity > 0)
            line = CultureManager::Format("{0} - {1}/{2} {3}", {line, std::to_string(pet->Satiety),
                                                                 std::to_string(pet->FoodCapacity), Tr::ui("energy")});
    }
    SetDescription(line);
}

// The plain description is written first, and the grave and change-log parts then append to it by
// reading it back through descriptionText, so the order of the steps is the order of the text.
void GameUIController::OnObjectClicked(ObjectController* obj, bool shortClick, const TileChangeLog* log) {
    if (!obj) return;
    RefreshTransitionHints(obj, EPickedLocation::OnGround);
    RefreshDescriptionText(obj);
    bool graveTarget = false;
    if (IsGrave(*obj)) {
        auto* players = PlayerManager::singleton();
        const int x = int(obj->gridWdPos().x), y = int(obj->gridWdPos().y);
        if (const GraveInfo* grave = players ? players->GetGraveInfo(x, y) : nullptr) {
            SetDescription(descriptionText() + " - " + grave->relationName + ", " + grave->playerName);
            // A grave without a known player id (-1) gives only text and no vote target, which
            // leaves the change log below free to name one.
            if (grave->playerId != -1) {
                SetClickedPlayerId(grave->playerId, false, x, y, BanishCause::GRAVE, grave->ageAtDeath);
                graveTarget = true;
            }
        }
    }
    // The log text is added for short clicks too, but only a longer click makes the last changer a
    // vote target, and never over a grave's owner. The 30 is the age used when the registry does
    // not know that player; it lies above the child limit, so such a player counts as an adult.
    if (log) {
        SetDescription(descriptionText() + log->getUIString(" "));
        if (!graveTarget && !shortClick) {
            auto* self = SelfPlayer();
            SetClickedPlayerId(log->playerId, self && self->playerId() == log->playerId, log->x, log->y,
                               BanishCause::TILELOG, 30);
        }
    }
}

// Unlike a click on an object, a short click here changes neither the text nor the target.
void GameUIController::OnEmptyClicked(const TileChangeLog* log, bool shortClick) {
    if (!log || shortClick) return;
    SetDescription(log->getUIString(""));
    auto* self = SelfPlayer();
    SetClickedPlayerId(log->playerId, self && self->playerId() == log->playerId, log->x, log->y, BanishCause::TILELOG,
                       30);
}

void GameUIController::OnPlayerClicked(PlayerController* player, bool) {
    if (!player) return;
    std::string line = player->displayName();
    // Age is rounded down, so 6.9 reads as 6 years old.
    line += ", " + CultureManager::Format(Tr::ui("{0} years old"), {std::to_string(int(std::floor(player->age())))});
    line += " - " + player->relationToSelf();
    line += " - " + Tr::ui("ID") + std::to_string(player->playerId());
    const int severity = player->banishmentSeverity();
    if (severity >= PlayerManager::GetSeverityTreshhold())
        line += "<color=red> - B" + std::to_string(severity) + "</color>";
    // The wound phrase wraps the whole line built so far, so it has to come after the id and the
    // severity mark.
    if (player->isDying())
        if (auto* held = player->heldObject())
            line = CultureManager::Format(Tr::ui("{0:some people} with {1:wound description}"), {line, ObjectText(*held)});
    SetDescription(line);
    const auto cell = player->gridPos();
    SetClickedPlayerId(player->playerId(), player == SelfPlayer(), cell.x, cell.y, BanishCause::PLAYER, -1);
}

// ---- the banishment vote

CursePlayerUIController* GameUIController::cursePlayerController() const { return m_cursePlayerController.get(); }

// A dialog that was never made counts as hidden.
bool GameUIController::curseUIHidden() const {
    auto* dialog = m_cursePlayerController.get();
    return !dialog || !dialog->gameObject().activeSelf();
}

// A player the registry knows has a current age, which wins over the age passed with the click,
// such as a grave's age at death.
float GameUIController::KnownAgeOr(int playerId, float fallback) const {
    auto* players = PlayerManager::singleton();
    auto* known = players ? players->FindIPlayer(playerId) : nullptr;
    return known ? known->age() : fallback;
}

void GameUIController::SetClickedPlayerId(int playerId, bool isSelf, int x, int y, BanishCause cause,
                                          float ageOverride) {
    // While the dialog is open, further clicks leave the target alone, so the stored target stays
    // the one the dialog was opened for.
    if (!curseUIHidden()) return;
    m_clickedPlayerId = playerId;
    // Each accepted click restarts the time that AutoHideCurseButton measures.
    m_clickedPlayerTime = Now();
    m_clickedPlayerX = x;
    m_clickedPlayerY = y;
    m_clickedPlayerCause = cause;
    m_clickedPlayerAgeOverride = ageOverride;
    const float age = KnownAgeOr(playerId, ageOverride);
    auto* button = curseButton.get();
    if (!button) return;
    // There is no voting against oneself, so a click on the own player hides the button; an
    // observer is exempt from this rule.
    if (isSelf && !m_observerMode) {
        button->gameObject().SetActive(false);
        return;
    }
    auto* players = PlayerManager::singleton();
    auto* self = SelfPlayer();
    const float child = CursePlayerUIController::kChildAge;
    // With banishing enabled, one reason is enough: a target under 6, at least one token, or an
    // own age under 6. With no tokens, a target of 30 and an own age of 20, the button is not
    // switched on.
    if (players && players->enableBanish() && (age < child || m_curseTokens > 0 || (self && self->age() < child)))
        button->gameObject().SetActive(true);
}

engine::Routine GameUIController::AutoHideCurseButton() {
    for (;;) {
        co_await engine::Seconds(0.1);
        auto* button = curseButton.get();
        if (button && button->gameObject().activeSelf() && Now() - m_clickedPlayerTime > kCurseButtonTimeout &&
            curseUIHidden())
            button->gameObject().SetActive(false);
    }
}

// Age and tokens are looked at again here, because both can have changed since the click that
// showed the button.
void GameUIController::CurseButtonClicked() {
    if (m_clickedPlayerId == -1 || !curseUIHidden()) return;
    const float age = KnownAgeOr(m_clickedPlayerId, m_clickedPlayerAgeOverride);
    const float child = CursePlayerUIController::kChildAge;
    if (m_curseTokens == 0) {
        // Without tokens only a vote that concerns a small child goes on.
        auto* self = SelfPlayer();
        // Without an own player only the target's age can make this a child vote.
        const bool childVote = self ? (age < child || self->age() < child) : age < child;
        if (!childVote) {
            if (auto* b = curseButton.get()) b->gameObject().SetActive(false);
            return;
        }
    }
    // The dialog is made on the first vote and reused afterwards. It receives the viewer's map
    // only here, before its first Display, which needs the map to find a grave's object.
    if (!m_cursePlayerController) {
        if (cursePlayerTemplate.empty()) return;
        auto* o = engine::ui::InstantiateUnder(cursePlayerTemplate, &gameObject());
        auto* dialog = o ? o->GetComponentInChildren<CursePlayerUIController>(true) : nullptr;
        if (!dialog) return;
        m_cursePlayerController = engine::Ref<CursePlayerUIController>(dialog);
        auto* v = m_viewer.get();
        dialog->Initialize(v ? v->map() : nullptr);
    }
    m_cursePlayerController->Display(m_clickedPlayerId, m_clickedPlayerX, m_clickedPlayerY, m_clickedPlayerCause, age);
}

}  // namespace game
