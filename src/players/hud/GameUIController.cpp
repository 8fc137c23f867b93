/*
 * Runs the HUD through one or more sessions and hands the events it hears to its parts (naming,
 * meters, notices, vote and others). Awake subscribes to the scene's events, Initialize stores
 * what belongs to the session, and Start adds the listeners that last for that session. A HUD
 * marked by KeepForReset before its first session can go through ResetForNextSession, after which
 * Initialize starts it again. Session-long listeners sit in m_subs and m_playerSubs, while those
 * on GameEventManager sit apart in m_sessionSubs, because they survive a reset. The fingerprint
 * methods describe the resulting state, so that two states can be compared.
 */
#include "players/hud/GameUIController.h"

#include <cstdio>

#include "core/FrameCounter.h"
#include "core/CultureManager.h"
#include "core/GameEventManager.h"
#include "core/settings/InGameSettingsUIController.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/HomeCompassController.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/HungerSlipController.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/PetCommandsUIController.h"
#include "world/WorldViewer.h"

namespace game {

GameUIController::GameUIController() = default;
GameUIController::~GameUIController() = default;

WorldViewer* GameUIController::viewer() const { return m_viewer.get(); }

// Scene events are subscribed here rather than in Start, so those sent between the two are heard.
// The waiting panel goes up now and stays until CheckToHideWaitingPanel takes it down.
void GameUIController::Awake() {
    ListenToSession();
    m_meters.Awake();
    Show(waitingPanel, true);
    m_notices.Awake();
    m_companion.Awake();
}

// Called once per session, on a new HUD or on one that was reset. The viewer and mode are stored
// before the parts are initialized, and the viewer must be set before it is offered to the
// transition previewer.
void GameUIController::Initialize(const std::string& serverName, WorldViewer* viewer, bool tutorialMode,
                                  bool observerMode, bool blockNamingSelf, bool inPrivateServer,
                                  IFeatureCombo* featureCombo, std::function<void()> quitCB) {
    m_initialized = true;
    m_viewer = engine::Ref<WorldViewer>(viewer);
    m_mode = HudMode{serverName, tutorialMode, observerMode, inPrivateServer};
    m_naming.Initialize(blockNamingSelf);
    m_quitSessionCB = std::move(quitCB);
    m_speech.Initialize();
    m_objectInfo.GiveViewerToTransitionPreviewer();
    if (auto* compass = homeCompassController.get()) compass->SetViewer(viewer);
    m_notices.Initialize();
    m_featureCombo = featureCombo;
    // The new text lasts for this session only: a reset restores the recorded look.
    if (m_mode.observer) {
        if (auto* panel = waitingPanel.get())
            if (auto* t = panel->GetComponentInChildren<engine::ui::Text>(true)) t->text = Tr::ui("Starting Observation...");
    }
    m_companion.Initialize();
    m_clipButton.Initialize();
    // A HUD kept across games keeps the picker it was given, as its first game wired it: its look joins the
    // recorded one, and a reset resets it rather than removing it.
    if (m_builtLook.recorded())
        if (auto* picker = m_clipButton.customAnimPicker.get(); picker && !m_clipButton.pickerKept() &&
                                                                 m_builtLook.Adopt(picker->gameObject()))
            m_clipButton.KeepPicker();
    m_meters.Initialize();
    m_vote.Initialize();
    // A HUD reset for this session starts again now (a new one starts with its first frame).
    if (m_idle) {
        m_idle = false;
        // m_idle is also set on a kept HUD that has not had its first frame. The engine will still
        // call Start on that one, and calling it here as well would subscribe everything twice.
        if (m_started) Start();
    }
}

// Can be called repeatedly: if the subscriptions already belong to the current GameEventManager,
// nothing changes. A different manager makes it drop the old set and subscribe afresh, and a
// missing one leaves the set empty, so that a later call can fill it.
void GameUIController::ListenToSession() {
    auto* events = GameEventManager::singleton();
    if (events && m_sessionSubs.size() && m_sessionEvents.get() == events) return;  // heard already
    m_sessionSubs.Clear();
    m_sessionEvents.reset();
    if (!events) return;
    m_sessionEvents = engine::Ref<engine::Component>(events);
    m_sessionSubs += events->apocalypseEvent().Subscribe([this] { m_notices.ApocalypseTriggered(); });
    m_sessionSubs += events->notificationEvent().Subscribe([this](const std::string& m, const std::string& l, float a, float b) {
        m_notices.NotificationReceived(m, l, a, b);
    });
    m_sessionSubs += events->curseTokenUpdateEvent().Subscribe([this](int n) { m_vote.CurseTokenUpdate(n); });
    m_sessionSubs += events->observedTargetChangedEvent().Subscribe([this](int id) { ObservedTargetChanged(id); });
    m_sessionSubs += events->extraBenefitsChangedEvent().Subscribe([this] { m_meters.ExtraBenefitsChanged(); });
    m_sessionSubs += events->locationSpeechUpdateEvent().Subscribe(
        [this](int x, int y, const std::string& text) { m_speech.LocationSpeechUpdated(x, y, text); });
    m_sessionSubs += events->serverSoftShutdownEvent().Subscribe([this](int s) { m_notices.ServerSoftShutdownReceived(s); });
    m_sessionSubs += events->powerlessModeUpdateEvent().Subscribe(
        [this](bool on, int s) { m_notices.ServerPowerlessModeUpdated(on, s); });
}

// Subscribes the HUD and its parts to what lasts one session. The playerGone listener drops the
// listeners held for a player as soon as that player goes, so m_playerSubs does not grow over a
// long session.
void GameUIController::ListenToPlayers() {
    if (auto* players = PlayerManager::singleton())
        m_subs += players->playerGoneEvent.Subscribe([this](PlayerController* p) { m_playerSubs.Drop(p); });
    m_naming.Listen();
    m_objectInfo.Listen();
    m_meters.Listen();
    if (auto* events = GameEventManager::singleton())
        m_subs += events->playerBornEvent().Subscribe([this](PlayerController* p) { OnPlayerBorn(p); });
    m_observerControls.Listen();
    m_companion.Listen();
}

// Runs once per session: the engine calls it for the first, and Initialize calls it after a reset.
// Whatever it subscribes or starts must therefore be undone by StopListening or
// ResetForNextSession, or it would pile up from session to session.
void GameUIController::Start() {
    m_started = true;
    ListenToPlayers();
    m_clipButton.Start();
    m_objectInfo.SetDescription("");
    WireCompass();
    if (auto* b = settingsButton.get()) m_subs += b->onClick().Subscribe([this] { SettingsButtonClicked(); });
    if (m_mode.observer) Show(homeCompass, false);
    m_naming.Start();
    m_observerControls.Start();
    m_objectInfo.Start();
    m_vote.Start();
    m_notices.Start();
    // A HUD kept across games keeps its notice popup as made: its look joins the recorded one, and a reset
    // resets the popup rather than removing it.
    if (m_builtLook.recorded())
        if (auto* popup = m_notices.popup(); popup && (m_builtLook.Holds(*popup) || m_builtLook.Adopt(*popup)))
            m_notices.KeepPopup();
    // The current tick is passed along, so the panel stays up until the counter has moved on from
    // this value.
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
}

void GameUIController::OnDestroy() { StopListening(true); }

// Serves both destruction (hudGoes true) and a reset (false). A reset keeps the scene's event
// subscriptions and leaves the notices to their own Reset. The other parts get OnDestroy in both
// cases, so their OnDestroy must leave them fit to listen and start again.
void GameUIController::StopListening(bool hudGoes) {
    m_naming.OnDestroy();
    if (hudGoes) {
        m_sessionSubs.Clear();
        m_sessionEvents.reset();
    }
    m_subs.Clear();
    m_playerSubs.Clear();
    m_objectInfo.OnDestroy();
    m_meters.OnDestroy();
    m_vote.OnDestroy();
    m_companion.OnDestroy();
    m_clipButton.OnDestroy();
    m_observerControls.OnDestroy();
    if (hudGoes) m_notices.OnDestroy();
}

// Must come before the first Initialize, because the look recorded here is what each reset returns
// to, and it must not contain anything from a session. A second call changes nothing.
void GameUIController::KeepForReset() {
    if (m_builtLook.recorded()) return;
    if (m_initialized) {
        engine::LogError("GameUIController: a HUD can be kept for a reset only before its first session.");
        return;
    }
    m_builtLook.Record(gameObject());
    m_idle = true;
}

// Takes the HUD back to its state before Initialize. Activity stops first, then the parts clear
// their own state, and then the recorded look is restored. m_initialized and m_started stay true,
// which is how the next Initialize knows that it has to call Start itself.
void GameUIController::ResetForNextSession() {
    if (!m_builtLook.recorded()) {
        engine::LogError("GameUIController: a HUD not kept for a reset was asked to reset; it stays as it is.");
        return;
    }
    // Routines such as the one waiting to hide the panel would otherwise run on into the next
    // session and change the restored look.
    StopAllRoutines();
    StopListening(false);
    m_notices.Reset();
    m_meters.Reset();
    m_objectInfo.Reset();
    m_vote.Reset();
    m_naming.Reset();
    m_clipButton.Reset();
    m_observerControls.Reset();
    if (auto* slip = m_meters.hungerSlipController.get()) slip->Reset();
    if (auto* compass = homeCompassController.get()) compass->Reset();
    if (auto* pets = m_companion.petCommandsController.get()) pets->Reset();
    if (auto* speeches = m_speech.playerSpeechesController.get()) speeches->Clear();
    // Comes after the parts' resets, so that whatever those changed in the objects is overwritten
    // by the recorded look. The hunger boxes are the exception and are reset after it, since
    // restoring would undo the look they set.
    m_builtLook.Restore();
    // The look the boxes take when they start.
    if (auto* boxes = m_meters.hungerBoxesController.get()) boxes->Reset();
    m_mode = HudMode{};
    m_viewer.reset();
    // Dropping the reference makes the next click on the settings button create a new list.
    m_settingsController.reset();
    m_quitSessionCB = nullptr;
    m_featureCombo = nullptr;
    m_idle = true;
    // As when it was made (the scene's events heard as they were, where they are the same).
    ListenToSession();
}

// Writes the state to any sink that has Text, Line and Char. Text and key come from this one
// sequence of calls, so a field added here enters both. State left out here cannot show up as a
// difference between two HUDs.
template <typename Sink>
void GameUIController::WriteFingerprint(Sink& out) const {
    UiTreeLook::Describe(gameObject(), out);
    out.Text("mode=");
    out.Text(m_mode.serverName);
    // The arguments must match the format in order and type. The players pair is the number of
    // players with listeners, then the listeners in all: three players with two each give
    // "players=3/6".
    out.Line(",%d,%d,%d viewer=%d combo=%d quit=%d settings=%d subs=%zu players=%zu/%zu naming=%d,%d,",
             int(m_mode.tutorial), int(m_mode.observer), int(m_mode.privateServer), int(bool(m_viewer)),
             int(m_featureCombo != nullptr), int(bool(m_quitSessionCB)), int(bool(m_settingsController)),
             m_subs.size() + m_sessionSubs.size(), m_playerSubs.playerCount(), m_playerSubs.size(), int(m_naming.namingAction()),
             int(m_naming.blocksNamingSelf()));
    out.Text(m_naming.cachedFamilyName());
    out.Line(",%d keyboard=%d tokens=%d clicked=%d,%d book=%d vote=%d browser=%d popup=%d line=%d extras=%zu "
             "picker=%d\n",
             int(m_naming.directChild()), int(m_naming.currentKeyboard() != nullptr), m_vote.curseTokens(),
             m_vote.clickedPlayerId(), int(m_vote.clickedPlayerCause()), int(m_objectInfo.bookMade()),
             int(m_vote.cursePlayerController() != nullptr), int(m_observerControls.playerBrowser() != nullptr),
             int(m_notices.notificationController() != nullptr), int(m_notices.topMessages() != nullptr),
             m_meters.extraItems().size(), int(bool(m_clipButton.customAnimPicker)));
    // The kept popup's and picker's own state (their objects are in the look above).
    if (auto* n = m_notices.notificationController()) {
        const auto* sizing = n->contentText.get();
        out.Line(" popupState=%zu,%d,%d,%g,%g", n->queued(), int(n->isPlaying()), int(n->soundEnabled()),
                 n->playMinTime(), n->playMaxTime());
        if (sizing)
            out.Line(" popupText=%d,%g,%d", int(sizing->resizeTextForBestFit), sizing->lineSpacing,
                     sizing->resizeTextMaxSize);
    }
    if (auto* picker = m_clipButton.customAnimPicker.get())
        out.Line(" pickerState=%zu,%zu,%zu,%d", picker->listedClips(), picker->ownListeners(),
                 picker->animPlayedEvent.listenerCount(), int(picker->open()));
    // The listeners on what the HUD hears: the scene's events, the registry's and the interaction layer's.
    auto count = [&out](const char* name, size_t n) { out.Line(" %s=%zu", name, n); };
    // These counts take in all listeners on an event, not just the HUD's. A subscription left
    // behind by a reset shows as a number one higher than before. A manager that does not exist
    // adds no entries.
    if (auto* e = GameEventManager::singleton()) {
        count("apocalypse", e->apocalypseEvent().listenerCount());
        count("notification", e->notificationEvent().listenerCount());
        count("curseTokens", e->curseTokenUpdateEvent().listenerCount());
        count("observedTarget", e->observedTargetChangedEvent().listenerCount());
        count("extraBenefits", e->extraBenefitsChangedEvent().listenerCount());
        count("locationSpeech", e->locationSpeechUpdateEvent().listenerCount());
        count("softShutdown", e->serverSoftShutdownEvent().listenerCount());
        count("powerless", e->powerlessModeUpdateEvent().listenerCount());
        count("playerBorn", e->playerBornEvent().listenerCount());
    }
    if (auto* p = PlayerManager::singleton()) {
        count("playerGone", p->playerGoneEvent.listenerCount());
        count("selfFood", p->selfFoodChangeEvent.listenerCount());
        count("selfHeat", p->selfHeatChangeEvent.listenerCount());
        count("selfDying", p->selfDyingEvent.listenerCount());
        count("selfHeld", p->selfHeldObjectChangeEvent.listenerCount());
        count("selfHeldPlayer", p->selfHeldPlayerChangeEvent.listenerCount());
        count("selfCompanion", p->selfCompanionChangedEvent.listenerCount());
    }
    if (auto* im = InteractionManager::singleton()) {
        count("objectClicked", im->objectClickedEvent.listenerCount());
        count("emptyClicked", im->emptyClickedEvent.listenerCount());
        count("playerClicked", im->playerClickedEvent.listenerCount());
        count("worldMapClicked", im->worldMapClickedEvent.listenerCount());
        count("observeTargetPicked", im->observeTargetPickedEvent.listenerCount());
    }
    // The comma joins both counts into one statement, so the if guards the two together.
    // petCallbacks is the number of callbacks set, from 0 to 2.
    if (auto* pets = m_companion.petCommandsController.get())
        count("petTarget", pets->Target() != nullptr), count("petCallbacks", bool(pets->commandPet) + bool(pets->familyLanguage));
    // Packs two states into one number, current state in the tens and next state in the units: 2
    // and 1 give 21. This stays unambiguous while the next state is below 10.
    if (auto* slip = m_meters.hungerSlipController.get())
        count("slip", size_t(slip->currState()) * 10 + size_t(slip->nextState())), count("slipPlaying", slip->isPlaying());
    if (auto* speeches = m_speech.playerSpeechesController.get()) count("speeches", speeches->panelCount());
    out.Char('\n');
}

std::string GameUIController::Fingerprint() const {
    std::string out;
    FingerprintText text(out);
    WriteFingerprint(text);
    return out;
}

// Feeds the same sequence as Fingerprint into a key, for comparing states without holding the
// text.
FingerprintKey::Value GameUIController::FingerprintKeyOf() const {
    FingerprintKey key;
    WriteFingerprint(key);
    return key.value();
}

// Waits for the tick to differ from the one given and then for the end of that frame, so the panel
// covers the HUD until the first new tick has been drawn. The tick is held by value, since the
// caller has returned by the time the routine resumes.
engine::Routine GameUIController::CheckToHideWaitingPanel(int32_t tick) {
    co_await engine::Until([tick] { return FrameCounter::ticks() != tick; });
    co_await engine::EndOfFrame();
    Show(waitingPanel, false);
}

// The new target's id is not needed here; the parts are only told that it changed. The old
// description is cleared because it belonged to the previous view, and the waiting panel covers
// the switch as it does at the start.
void GameUIController::ObservedTargetChanged(int) {
    m_meters.ObservedTargetChanged();
    m_objectInfo.SetDescription("");
    Show(waitingPanel, true);
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
    m_observerControls.ObservedTargetChanged();
}

void GameUIController::OnPlayerBorn(PlayerController* player) {
    if (!player) return;
    m_speech.OnPlayerBorn(player);
    auto* players = PlayerManager::singleton();
    // Speech is set up for every player born, but naming and the clip button concern only the own
    // player, which an observer does not have.
    if (m_mode.observer || !players || players->selfPlayer() != player) return;
    m_naming.OnSelfBorn(player);
    m_clipButton.OnSelfBorn(player);
}

// ---- the compass

void GameUIController::WireCompass() {
    // Each listener holds the HUD and the marker's type alone, within the listener's own storage (a third
    // word, the log's text, would put it on the heap at every start); the text comes from the type.
    auto swap = [this](HomeMarkerType type) {
        return [this, type] {
            engine::LogInfo(type == HomeMarkerType::HomeMarker      ? "HomeCompassButtonClicked"
                            : type == HomeMarkerType::RebirthMarker ? "RebirthCompassButtonClicked"
                                                                    : "AncientCompassButtonClicked");
            // The compass is looked up at each click and not when the button is wired, so a click
            // after it has gone does nothing.
            if (auto* c = homeCompassController.get()) c->swapCompass(type);
        };
    };
    if (auto* b = homeCompassButton.get()) m_subs += b->onClick().Subscribe(swap(HomeMarkerType::HomeMarker));
    if (auto* b = rebirthCompassButton.get()) m_subs += b->onClick().Subscribe(swap(HomeMarkerType::RebirthMarker));
    if (auto* b = ancientCompassButton.get()) m_subs += b->onClick().Subscribe(swap(HomeMarkerType::AncientMarker));
    if (auto* compass = homeCompassController.get())
        if (auto* players = PlayerManager::singleton()) compass->SetHomeMarker(&players->homeMarkers());
}

// ---- settings and quit

void GameUIController::SettingsButtonClicked() {
    // The settings list is made on the first click and reused until a reset drops it. If the root
    // or the template is missing, the button does nothing.
    if (!m_settingsController) {
        auto* root = settingsRoot.get();
        if (!root || inGameSettingsTemplate.empty()) return;
        auto* list = engine::ui::InstantiateUnder(inGameSettingsTemplate, root);
        if (!list) return;
        m_settingsController = engine::Ref<engine::GameObject>(list);
    }
    auto* list = m_settingsController.get()->GetComponent<InGameSettingsUIController>();
    if (!list) return;
    // Playing on a public server offers no quit button.
    list->Show(m_mode.observer || m_mode.privateServer, m_featureCombo, [] {}, [this] { Quit(); });
}

// Hides the settings before calling back, so this method touches nothing of the HUD once the
// session's owner has taken over.
void GameUIController::Quit() {
    Show(m_settingsController, false);
    if (m_quitSessionCB) m_quitSessionCB();
}

}  // namespace game
