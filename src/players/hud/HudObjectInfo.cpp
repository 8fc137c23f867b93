/*
 * Keeps the HUD's description line, the eat button and the book of transition hints in step with
 * what the self player holds and what gets clicked. Events from PlayerManager and
 * InteractionManager, subscribed in Listen, lead to handlers that rewrite the line and, for
 * objects, choose the subject of the hints. Clicks on graves, players and changed tiles also tell
 * the HUD's vote part which player was picked. The book is made on first demand, and until then
 * the latest subject waits in m_pendingSubject.
 */
#include "players/hud/HudObjectInfo.h"

#include <cmath>

#include "core/CultureManager.h"
#include "engine/ui/Templates.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "world/ControlledObjectController.h"
#include "world/EPickedLocation.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TileChangeLog.h"
#include "world/TransitionBrowser.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

PlayerController* SelfPlayer() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

// Comments are trimmed before the lookup, so the translation is looked up by the bare description.
std::string ObjectText(const ObjectController& obj) {
    return Tr::objects(ObjectManager::TrimComments(obj.rawData().description));
}

// Searches the raw description, not the trimmed and translated text that the player sees.
bool IsGrave(const ObjectController& obj) { return obj.rawData().description.find("origGrave") != std::string::npos; }

}  // namespace

void HudObjectInfo::Listen() {
    // This comes before the InteractionManager test because it needs only the PlayerManager; the
    // return below would otherwise skip it.
    if (!m_hud.mode().observer)
        if (auto* players = PlayerManager::singleton())
            m_subs += players->selfHeldObjectChangeEvent.Subscribe([this](ObjectController* o) { OnSelfHeldObjectChanged(o); });
    auto* im = InteractionManager::singleton();
    if (!im) return;
    m_subs += im->objectClickedEvent.Subscribe(
        [this](ObjectController* o, bool shortClick, const TileChangeLog* log) { OnObjectClicked(o, shortClick, log); });
    m_subs += im->emptyClickedEvent.Subscribe(
        [this](const TileChangeLog* log, bool shortClick) { OnEmptyClicked(log, shortClick); });
    m_subs += im->playerClickedEvent.Subscribe([this](PlayerController* p, bool shortClick) { OnPlayerClicked(p, shortClick); });
}

void HudObjectInfo::Start() {
    if (auto* b = bookButton.get()) m_subs += b->onClick().Subscribe([this] { BookButtonClicked(); });
    if (!m_hud.mode().observer)
        if (auto* b = eatButton.get()) m_subs += b->onClick().Subscribe([this] { EatButtonClicked(); });
    // Hidden until OnSelfHeldObjectChanged reports food in the hand.
    Show(eatButton, false);
}

std::string HudObjectInfo::descriptionText() const {
    auto* t = generalInfoText.get();
    return t ? t->text : std::string();
}

void HudObjectInfo::SetDescription(const std::string& text) {
    if (auto* t = generalInfoText.get()) t->text = text;
}

// ---- transition hints

TransitionPreviewController* HudObjectInfo::transitionPreviewer() {
    // Asking for the book makes it, so the result is null only when the template is empty or gives
    // no such controller.
    MakeTransitionPreviewer();
    return m_transitionPreviewer.get();
}

void HudObjectInfo::MakeTransitionPreviewer() {
    if (transitionPreviewTemplate.empty() || m_transitionPreviewer) return;
    // Under the buttons (after the speech panels), so that the book button stays on top of the open book.
    auto* o = engine::ui::InstantiateUnder(transitionPreviewTemplate, &m_hud.gameObject(), 1);
    auto* browser = o ? o->GetComponentInChildren<TransitionPreviewController>(true) : nullptr;
    if (!browser) return;
    m_transitionPreviewer = engine::Ref<TransitionPreviewController>(browser);
    // The viewer is handed over before the waiting subject is displayed, so the book's first page
    // already has it if the HUD has one.
    GiveViewerToTransitionPreviewer();
    if (m_pendingSubject) browser->Display(m_pendingSubject->id, m_pendingSubject->loc);
    m_pendingSubject.reset();
}

void HudObjectInfo::RefreshTransitionHints(ObjectController* obj, EPickedLocation loc) {
    auto* self = SelfPlayer();
    // A dying player holds its wound: that is no subject for hints.
    const bool wound = obj && self && self->isDying() && self->heldObject() == obj;
    // Id 0 with HandHeld stands for an empty hand. The subject keeps an id rather than a pointer,
    // so it can wait for the book even if the object goes away.
    const Subject subject = obj && !wound ? Subject{obj->id(), loc} : Subject{0, EPickedLocation::HandHeld};
    // A book not made yet takes the subject when it is made.
    if (auto* browser = m_transitionPreviewer.get())
        browser->Display(subject.id, subject.loc);
    else
        m_pendingSubject = subject;
}

// Does nothing until both the book and the viewer exist, so it can be called whichever of the two
// comes first.
void HudObjectInfo::GiveViewerToTransitionPreviewer() {
    if (auto* browser = m_transitionPreviewer.get(); browser && m_hud.viewer()) browser->SetViewer(m_hud.viewer());
}

void HudObjectInfo::BookButtonClicked() {
    auto* browser = transitionPreviewer();
    if (!browser) return;
    // Opening the book turns it to the held object, or to the empty hand, even if the last subject
    // was something clicked on the ground. Closing it leaves the subject alone.
    if (!browser->visible()) {
        auto* self = SelfPlayer();
        RefreshTransitionHints(self ? self->heldObject() : nullptr, EPickedLocation::HandHeld);
    }
    browser->SetVisible(!browser->visible());
}

void HudObjectInfo::EatButtonClicked() {
    if (auto* im = InteractionManager::singleton()) im->UseCurrentHoldingOnSelf();
}

// Null means that the hand is now empty: the line is cleared, the eat button hidden and the hints
// set to the empty hand. Food gets a tag after its name, and without a self player the tag is
// [meh].
void HudObjectInfo::OnSelfHeldObjectChanged(ObjectController* held) {
    bool food = false;
    if (held) {
        std::string line = ObjectText(*held);
        if (held->rawData().foodValue > 0) {
            auto* self = SelfPlayer();
            line += self && self->heldYum() ? " [yum]" : " [meh]";
            food = true;
        }
        SetDescription(line);
    } else {
        SetDescription("");
    }
    Show(eatButton, food);
    RefreshTransitionHints(held, EPickedLocation::HandHeld);
}

// ---- the description line

void HudObjectInfo::RefreshDescriptionText(ObjectController* obj) {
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

// The line is built in steps, each adding to the text already set: first the object, then the
// grave's relation and name, then the change log. RefreshDescriptionText must therefore come
// first, as it replaces the whole line.
void HudObjectInfo::OnObjectClicked(ObjectController* obj, bool shortClick, const TileChangeLog* log) {
    if (!obj) return;
    RefreshTransitionHints(obj, EPickedLocation::OnGround);
    RefreshDescriptionText(obj);
    bool graveTarget = false;
    if (IsGrave(*obj)) {
        auto* players = PlayerManager::singleton();
        const int x = int(obj->gridWdPos().x), y = int(obj->gridWdPos().y);
        if (const GraveInfo* grave = players ? players->GetGraveInfo(x, y) : nullptr) {
            SetDescription(descriptionText() + " - " + grave->relationName + ", " + grave->playerName);
            // A grave with player id -1 still shows its text but gives the vote no target, which
            // leaves the tile log free to set one.
            if (grave->playerId != -1) {
                m_hud.vote().SetClickedPlayerId(grave->playerId, false, x, y, BanishCause::GRAVE, grave->ageAtDeath);
                graveTarget = true;
            }
        }
    }
    if (log) {
        SetDescription(descriptionText() + log->getUIString(" "));
        // The buried player goes before whoever changed the tile. A short click shows the log's
        // text but picks nobody from it, while a grave sets its target on either kind of click.
        if (!graveTarget && !shortClick) {
            auto* self = SelfPlayer();
            m_hud.vote().SetClickedPlayerId(log->playerId, self && self->playerId() == log->playerId, log->x, log->y,
                                            BanishCause::TILELOG, 30);
        }
    }
}

void HudObjectInfo::OnEmptyClicked(const TileChangeLog* log, bool shortClick) {
    // Without a log, or on a short click, the line and the vote's target stay as they were.
    if (!log || shortClick) return;
    SetDescription(log->getUIString(""));
    auto* self = SelfPlayer();
    m_hud.vote().SetClickedPlayerId(log->playerId, self && self->playerId() == log->playerId, log->x, log->y,
                                    BanishCause::TILELOG, 30);
}

void HudObjectInfo::OnPlayerClicked(PlayerController* player, bool) {
    if (!player) return;
    std::string line = player->displayName();
    // Age is shown in whole years, rounded down: 23.9 reads as 23.
    line += ", " + CultureManager::Format(Tr::ui("{0} years old"), {std::to_string(int(std::floor(player->age())))});
    line += " - " + player->relationToSelf();
    line += " - " + Tr::ui("ID") + std::to_string(player->playerId());
    const int severity = player->banishmentSeverity();
    // The red mark appears from the threshold itself upwards: severity 4 with a threshold of 4
    // adds " - B4".
    if (severity >= PlayerManager::GetSeverityTreshhold())
        line += "<color=red> - B" + std::to_string(severity) + "</color>";
    // What a dying player holds is its wound, so the whole line so far, with the id and any red
    // mark, is set into the wound sentence. This has to come last.
    if (player->isDying())
        if (auto* held = player->heldObject())
            line = CultureManager::Format(Tr::ui("{0:some people} with {1:wound description}"), {line, ObjectText(*held)});
    SetDescription(line);
    const auto cell = player->gridPos();
    m_hud.vote().SetClickedPlayerId(player->playerId(), player == SelfPlayer(), cell.x, cell.y, BanishCause::PLAYER, -1);
}

}  // namespace game
