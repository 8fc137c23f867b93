#pragma once
// The in-game HUD, one per game scene, made from the template "GameUICanvas". It holds the waiting panel until
// the first server frame has been applied, the home compass and the settings and quit button; everything else is
// a room of its own, one class each, that the HUD wires and starts:
//   HudNotices           the notice popup, the top message line, the apocalypse cover
//   HudMeters            food, heat, the dying look, the extra-food items
//   HudObjectInfo        the description line, the crafting-hint book, the eat button
//   HudBanishVote        the curse button and the vote dialog
//   HudNaming            the name button, naming and speech typing
//   HudSpeech            the speech panels
//   HudCompanion         the pet commands
//   HudClipButton        the clip button and its picker
//   HudObserverControls  the observer's pick-target toggle and the living-people browser
// Which controls show depends on the mode (playing, observing, tutorial).
#include <functional>
#include <string>

#include "core/ui/UiTreeLook.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "players/PlayerSubscriptions.h"
#include "players/hud/HudBanishVote.h"
#include "players/hud/HudClipButton.h"
#include "players/hud/HudCompanion.h"
#include "players/hud/HudMeters.h"
#include "players/hud/HudNaming.h"
#include "players/hud/HudNotices.h"
#include "players/hud/HudObjectInfo.h"
#include "players/hud/HudObserverControls.h"
#include "players/hud/HudSpeech.h"

namespace game {

class HomeCompassController;
class IFeatureCombo;
class PlayerController;
class WorldViewer;

// How the HUD is played: on which server, in the tutorial, as an observer, on a private server.
struct HudMode {
    std::string serverName;
    bool tutorial = false;
    bool observer = false;
    bool privateServer = false;
};

class GameUIController : public engine::Component {
public:
    // ---- set in the template
    std::string inGameSettingsTemplate;
    engine::Ref<engine::GameObject> waitingPanel;
    engine::Ref<engine::GameObject> settingsRoot;
    engine::Ref<engine::ui::Button> settingsButton;
    engine::Ref<engine::GameObject> homeCompass;
    engine::Ref<HomeCompassController> homeCompassController;
    engine::Ref<engine::ui::Button> homeCompassButton, rebirthCompassButton, ancientCompassButton;

    GameUIController();
    ~GameUIController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize(const std::string& serverName, WorldViewer* viewer, bool tutorialMode, bool observerMode,
                    bool blockNamingSelf, bool inPrivateServer, IFeatureCombo* featureCombo,
                    std::function<void()> quitCB);
    // Another player is watched: the HUD waits for the first frame again and every room starts anew.
    void ObservedTargetChanged(int targetId);

    // Back to the HUD as its template made it, for another session in the same scene: its routines stop, every
    // subscription goes, what was made on demand (the book, the dialogs, the browser, the settings list, speech
    // panels, extra-food items, pet command buttons) is destroyed, the notice popup and the clip picker are kept
    // and reset (their look joined the recorded one when they were first made), the rooms and the meters forget
    // the session, every object looks as it was built and the session's callbacks are dropped. The next Initialize binds it to its session and starts it again. Components added during
    // the session go at the end of the frame.
    // Only a HUD kept for it can be reset: KeepForReset records the tree's look as built (the reset puts it back)
    // and marks the HUD idle, for a new HUD before its first Initialize. A HUD of a single session records nothing.
    void KeepForReset();
    void ResetForNextSession();
    // Reset and not initialised since: a HUD that a new session in the scene takes over.
    bool idle() const { return m_idle; }
    // What tells one HUD from another: the look of its tree (UiTreeLook), the rooms' state and the listener
    // counts of the events it hears. A HUD reset after a session has the fingerprint of a new one.
    std::string Fingerprint() const;
    // The fingerprint's key (UiTreeLook::FingerprintKeyOf): far cheaper to take and compare; equal keys mean equal
    // fingerprints.
    FingerprintKey::Value FingerprintKeyOf() const;

    // ---- the rooms
    HudNotices& notices() { return m_notices; }
    HudMeters& meters() { return m_meters; }
    HudObjectInfo& objectInfo() { return m_objectInfo; }
    HudBanishVote& vote() { return m_vote; }
    HudNaming& naming() { return m_naming; }
    HudSpeech& speech() { return m_speech; }
    HudCompanion& companion() { return m_companion; }
    HudClipButton& clipButton() { return m_clipButton; }
    HudObserverControls& observerControls() { return m_observerControls; }

    // ---- what the rooms share
    const HudMode& mode() const { return m_mode; }
    WorldViewer* viewer() const;
    // The rooms' subscriptions to each shown player's own events, dropped when the player goes.
    PlayerSubscriptions& playerSubscriptions() { return m_playerSubs; }

private:
    template <typename Sink>
    void WriteFingerprint(Sink& out) const;
    engine::Routine CheckToHideWaitingPanel(int32_t tick);
    // The session's notices, from the scene's events: heard once for the scene's event manager, and again only
    // when it is another one.
    void ListenToSession();
    void ListenToPlayers();
    // Drops every subscription of the HUD and its rooms; when the HUD goes, those to the scene's events too,
    // and the notices' top line (a reset keeps both).
    void StopListening(bool hudGoes);
    void OnPlayerBorn(PlayerController* player);
    void WireCompass();
    void SettingsButtonClicked();
    void Quit();

    // The tree as built, recorded by KeepForReset; a reset puts it back.
    UiTreeLook m_builtLook;
    bool m_started = false, m_idle = false, m_initialized = false;
    HudMode m_mode;
    engine::Ref<WorldViewer> m_viewer;
    engine::Ref<engine::GameObject> m_settingsController;
    std::function<void()> m_quitSessionCB;
    IFeatureCombo* m_featureCombo = nullptr;
    engine::SubscriptionSet m_subs;
    // The subscriptions of ListenToSession, to the events of this manager; a reset keeps them.
    engine::SubscriptionSet m_sessionSubs;
    engine::Ref<engine::Component> m_sessionEvents;
    PlayerSubscriptions m_playerSubs;
    HudNotices m_notices{*this};
    HudMeters m_meters{*this};
    HudObjectInfo m_objectInfo{*this};
    HudBanishVote m_vote{*this};
    HudNaming m_naming{*this};
    HudSpeech m_speech{*this};
    HudCompanion m_companion{*this};
    HudClipButton m_clipButton{*this};
    HudObserverControls m_observerControls{*this};
};

}  // namespace game
