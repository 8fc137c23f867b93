#pragma once
// The in-game HUD, one per game scene, made from the template "GameUICanvas": the waiting panel until the
// first server frame has been applied, the apocalypse cover, the notice popup with the session's notices and
// the shutdown and powerless messages, the top message line, the meters, the observer's pick-target toggle and
// the settings and quit button. Which controls show depends on the mode (playing, observing, tutorial).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "players/ICommandHandler.h"
#include "players/PlayerSubscriptions.h"
#include "players/hud/CustomAnimPickerBase.h"

namespace engine::ui {
class TouchScreenKeyboard;
}

namespace game {

class GameUIController;
class HungerBoxesController;
class HungerSlipController;
class IFeatureCombo;
class InGameExtraBenefitItemController;
class ControlledObjectController;
class CursePlayerUIController;
class PetCommandsUIController;
class TileChangeLog;
class PlayerBrowserUIController;
class TransitionPreviewController;
enum class EPickedLocation;
class HomeCompassController;
class ObjectController;
class PlayerController;
class PlayerSpeechesController;
enum class DyingReason;
class InGameNotificationController;
class TemperatureMeterController;
class WorldViewer;

// The top message line: timed messages first, then the newest permanent one, pulsing, until it is replaced.
class TopMessageController {
public:
    TopMessageController(GameUIController& host, engine::GameObject* line);
    ~TopMessageController();

    void PushTimedMessage(const std::string& text, float seconds);
    // Appends a permanent message; none ends the current permanent message.
    void SetPermanentMessage(std::optional<std::string> text);
    size_t timedMsgQueueCount() const { return m_timedMsgQueue.size(); }
    // Empties both queues and starts the line anew.
    void Reset();

private:
    engine::Routine Run();
    engine::Routine SetText(std::optional<std::string> text);
    float alpha() const;
    void SetAlpha(float a);

    std::deque<std::optional<std::string>> m_permanentMsgQueue;
    std::deque<std::pair<std::string, float>> m_timedMsgQueue;
    engine::Ref<engine::GameObject> m_topMsgGO;
    engine::Ref<engine::ui::CanvasGroup> m_topCG;
    engine::Ref<engine::ui::Text> m_topMsgTxt;
    GameUIController& m_host;
    std::shared_ptr<engine::RoutineState> m_run;
};

class GameUIController : public engine::Component {
public:
    // The name the HUD asks for next (the name button shows while one is pending).
    enum class ENamingAction { None = 0, SelfFamilyName = 1, SelfGivenName = 2, SonGivenName = 3, DaughterGivenName = 4,
                               CompanionName = 5 };
    // The length limit of every name.
    static constexpr int kNameLengthLimit = 15;
    // The curse button hides this long after the last click that pointed at a player (seconds).
    static constexpr float kCurseButtonTimeout = 30;

    // ---- set in the template
    std::string transitionPreviewTemplate;
    std::string playerBrowserTemplate;
    std::string cursePlayerTemplate;
    std::string inGameNotificationTemplate;
    std::string inGameSettingsTemplate;
    std::string inGameExtraBenefitItemTemplate;
    engine::Ref<engine::GameObject> extraBenefitItemRoot;
    engine::Ref<HungerBoxesController> hungerBoxesController;
    engine::Ref<HungerSlipController> hungerSlipController;
    engine::Ref<TemperatureMeterController> temperatureMeterController;
    engine::Ref<engine::ui::Text> generalInfoText;
    engine::Ref<engine::ui::Button> keyboardButton, nameButton, bookButton, settingsButton, eatButton, curseButton,
        playerListButton, showAnimationListButton, showPetCommandsListButton;
    // The in-game clip picker that the animation-list button opens (given by the game session; none elsewhere).
    engine::Ref<CustomAnimPickerBase> customAnimPicker;
    engine::Ref<engine::ui::Toggle> pickTargetToggle;
    engine::Ref<engine::GameObject> homeCompass;
    engine::Ref<HomeCompassController> homeCompassController;
    engine::Ref<PlayerSpeechesController> playerSpeechesController;
    engine::Ref<engine::ui::Button> homeCompassButton, rebirthCompassButton, ancientCompassButton;
    engine::Ref<engine::GameObject> bloodySpots;
    engine::Ref<engine::GameObject> waitingPanel;
    engine::Ref<engine::GameObject> notificationRoot;
    engine::Ref<engine::GameObject> settingsRoot;
    engine::Ref<engine::ui::Image> apocalypseCoverImage;
    engine::Ref<engine::GameObject> topInfoMessageGO;
    engine::Ref<engine::ui::Image> topPaperBackgroundImage;
    std::optional<engine::Sprite> normalPaperBackground, stainedPaperBackground;
    engine::Ref<engine::GameObject> petCommandList;
    engine::Ref<PetCommandsUIController> petCommandsController;

    GameUIController();
    ~GameUIController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize(const std::string& serverName, WorldViewer* viewer, bool tutorialMode, bool observerMode,
                    bool blockNamingSelf, bool inPrivateServer, IFeatureCombo* featureCombo,
                    std::function<void()> quitCB);

    // ---- session events
    void ApocalypseTriggered();
    void NotificationReceived(const std::string& message, const std::string& language, float minShowSeconds,
                              float maxShowSeconds);
    void CurseTokenUpdate(int tokens);
    void ObservedTargetChanged(int targetId);
    void ServerSoftShutdownReceived(int forceShutdownInSeconds);
    void ServerPowerlessModeUpdated(bool powerlessOn, int shutdownInSeconds);
    void ExtraBenefitsChanged();

    // ---- the self player's food and heat (the meters)
    void OnSelfFoodChanged(int foodStore, int foodCapacity, int changeDelta, const std::string* foodDesc,
                           int yumBonusStore);
    void RefreshTemperatureMeter(float heat);
    void OnSelfPlayerIsDying(bool dying, DyingReason reason);
    void OnSelfHeldObjectChanged(ObjectController* held);
    // Every player the registry makes: its typed texts go to the speech panels.
    void OnPlayerBorn(PlayerController* player);
    void LocationSpeechUpdated(int x, int y, const std::string& text);
    void HomeCompassButtonClicked();
    void RebirthCompassButtonClicked();
    void AncientCompassButtonClicked();

    // ---- the self player's companion
    void OnSelfCompanionChanged(ControlledObjectController* companion);
    // A click on the world map.
    void OnWorldMapClicked();

    // ---- naming and typing
    ENamingAction namingAction() const { return m_namingAction; }
    const PlayerSubscriptions& playerSubscriptions() const { return m_playerSubs; }
    // Any action but None shows the name button and makes it bump; None hides it.
    void SetNamingAction(ENamingAction action);
    // The pet panel has a target without a name.
    bool hasUnnamedCompanion() const;
    void NameButtonClicked();
    void KeyboardButtonClicked();
    // Lets the self-name check go on (the local tutorial calls it when its lesson reaches naming).
    void UnblockNameSelfButton(PlayerController* player);
    void UpdateSelfNamingAction(PlayerController* self, const std::string& displayName);
    void OnSelfHeldPlayerChanged(PlayerController* other);
    void SendSelfNameToServer(const std::string& familyName, const std::string& givenName);
    engine::ui::TouchScreenKeyboard* currentKeyboard() const { return m_currKeyboard.get(); }
    const std::string& cachedFamilyName() const { return m_cachedFamilyName; }

    // ---- clicks on the world, the description line, the book and eat buttons
    void OnObjectClicked(ObjectController* obj, bool shortClick, const TileChangeLog* log);
    void OnEmptyClicked(const TileChangeLog* log, bool shortClick);
    void OnPlayerClicked(PlayerController* player, bool shortClick);
    void BookButtonClicked();
    void PlayerListButtonClicked();
    PlayerBrowserUIController* playerBrowser() const;
    void EatButtonClicked();
    TransitionPreviewController* transitionPreviewer() const;
    std::string descriptionText() const;

    // ---- the banishment vote
    bool curseUIHidden() const;
    void SetClickedPlayerId(int playerId, bool isSelf, int x, int y, BanishCause cause, float ageOverride);
    void CurseButtonClicked();
    int clickedPlayerId() const { return m_clickedPlayerId; }
    BanishCause clickedPlayerCause() const { return m_clickedPlayerCause; }
    CursePlayerUIController* cursePlayerController() const;

    // ---- buttons and toggles
    void SettingsButtonClicked();
    void OnPickTargetToggled(bool on);
    // A tap in pick mode found a player (true) or none.
    void OnObserveTargetPicked(bool pickedAPlayer);

    // ---- views
    bool tutorialMode() const { return m_tutorialMode; }
    bool observerMode() const { return m_observerMode; }
    const std::string& serverName() const { return m_serverName; }
    WorldViewer* viewer() const;
    InGameNotificationController* notificationController() const;
    TopMessageController* topMessages() const { return m_topMsgController.get(); }
    int curseTokens() const { return m_curseTokens; }
    engine::GameObject* settingsList() const { return m_settingsController.get(); }
    const std::vector<engine::Ref<InGameExtraBenefitItemController>>& extraItems() const { return m_extraItems; }
    // The texts of the shutdown and powerless messages.
    static std::string SoftShutdownText(int seconds);
    static std::string PowerlessText(bool on, int seconds);

private:
    engine::Routine CheckToHideWaitingPanel(int32_t tick);
    engine::Routine PlayApocalypseEffect();
    void QueueOwnNotice(const std::string& text);
    void SetDescription(const std::string& text);
    void ListenToPlayers();
    void Quit();
    void WireNamingButtons();
    void ListenToClicks();
    void MakeTransitionPreviewer();
    engine::Routine CheckOwnName(PlayerController* self);
    engine::Routine HandlePlayerNaming();
    engine::Routine HandlePlayerTyping();
    engine::Routine AutoHideCurseButton();
    engine::Routine ShowClipButtonFromAge(engine::Ref<PlayerController> self);
    void WireClipPicker();
    static constexpr float kClipButtonCooldown = 1;  // seconds the animation-list button rests after a pick
    static constexpr float kClipMinAge = 3;           // the age from which an avatar plays clips
    engine::Routine ClipButtonCooldown();
    void RefreshTransitionHints(ObjectController* obj, EPickedLocation loc);
    void RefreshHandHeldHints(ObjectController* held);
    void GiveViewerToTransitionPreviewer();
    void RefreshDescriptionText(ObjectController* obj);
    float KnownAgeOr(int playerId, float fallback) const;

    engine::Ref<WorldViewer> m_viewer;
    engine::Ref<engine::GameObject> m_settingsController;
    engine::Ref<InGameNotificationController> m_notificationController;
    bool m_tutorialMode = false, m_blockNamingSelf = false, m_observerMode = false;
    std::string m_serverName;
    bool m_inPrivateServer = false;
    int m_curseTokens = 0;
    std::function<void()> m_quitSessionCB;
    IFeatureCombo* m_featureCombo = nullptr;
    std::unique_ptr<TopMessageController> m_topMsgController;
    std::vector<engine::Ref<InGameExtraBenefitItemController>> m_extraItems;
    // naming and typing
    std::shared_ptr<engine::ui::TouchScreenKeyboard> m_currKeyboard;
    ENamingAction m_namingAction = ENamingAction::None;
    std::string m_cachedFamilyName;
    bool m_directChild = false;
    // the banishment vote
    engine::Ref<CursePlayerUIController> m_cursePlayerController;
    int m_clickedPlayerId = -1;
    int m_clickedPlayerX = 0, m_clickedPlayerY = 0;
    BanishCause m_clickedPlayerCause = BanishCause::NONE;
    double m_clickedPlayerTime = 0;
    float m_clickedPlayerAgeOverride = -1;
    engine::Ref<TransitionPreviewController> m_transitionPreviewer;
    engine::Ref<PlayerBrowserUIController> m_playerBrowserController;
    engine::SubscriptionSet m_subs;
    PlayerSubscriptions m_playerSubs;  // on each shown player's own events, dropped when the player goes
};

}  // namespace game
