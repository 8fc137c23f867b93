#pragma once
// The lobby's main component, on the root of the scene "lobby". When the scene starts it runs its start-up
// (update alert, play button with its cooldown, the perk menu button) and then, once per frame, takes the rate
// prompt and hands the back key to the publisher bridge's quit dialog; each time it is enabled it checks for a
// life-score reward and announces it. While the play cooldown runs and a rewarded video can lift it, the play
// button stays usable and the public join offers the video. It answers the lobby's buttons (get born, random
// observe, settings, forum, upgrades, the family tree, ...). Entries to parts this client does not have yet
// (family board, animation editor, private servers) stay hidden.
//
// At start it makes the lineage viewer (a root of the scene), shows the user's current own life in it and
// takes received lineage links every frame; its family-tree button shows the viewer's panel, whose arrows page
// through the user's own lives.
//
// Every way into the scene "game" goes through one of its hand-off operations: they set the hand-off fields of
// GameServerManager, show the waiting panel and load "game", where the game session reads the fields.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "lineage/ILineageHost.h"
#include "privateservers/IPrivateServerHost.h"

namespace game {

struct GameServerInfo;
struct PrivateServerInfo;
class PrivateServerBrowserUIController;
class CooldownButton;
class CooldownHandler;
class FamilyboardUIController;
class IGameServerBrowser;
class LineageUIController;
class SettingsUIController;
class FeatureUIController;

class LobbyUIController : public engine::Component, public ILineageHost, public IPrivateServerHost {
public:
    static constexpr const char* kGameScene = "game";
    static constexpr const char* kTutorialScene = "localTutorial";
    static constexpr const char* kAnimatorScene = "customAnimator";
    // The forum's web address (a deployment setting).
    static constexpr const char* kForumSetting = "ForumAddress";
    static constexpr const char* kDefaultForum = "http://forum.hearthgrid.invalid/";
    static const std::vector<int> kFallbackCooldownTimes;

    // Templates.
    std::string settingsTemplate, gameServerBrowserTemplate, ratePromptTemplate, privateServerBrowserTemplate;
    std::string lineageTemplate, familyboardTemplate;
    std::string featureMenuTemplate = "FeatureMenu";
    // The extra-food panel's template, which the lobby holds and never shows.
    std::string extraPlayBenefitsTemplate = "ExtraPlayBenefits";
    engine::Ref<engine::ui::Button> leftButton, rightButton;
    engine::Ref<CooldownButton> chooseServerButton;
    engine::Ref<engine::ui::Button> randomObserveButton, privateServerButton, forumButton, familyboardButton,
        animEditButton, settingsButton, featuresButton, lineageButton;
    // Covers the lobby while the game scene loads; its first text shows what is being started.
    engine::Ref<engine::GameObject> waitingPanel;
    engine::Ref<engine::GameObject> bottomButtonGroup;

    LobbyUIController();
    ~LobbyUIController() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Buttons.
    void OnGetBornClicked();
    void OnChooseServerButtonClicked();
    void OnViewPrivateServersClicked();
    void OnSettingsButtonClicked();
    void OnLifeStoriesButtonClicked();
    void OnAnimationEditButtonClicked();
    void OnFamilyboardClicked() override;
    void OnFeatureButtonClicked();
    void OnLeftButtonClicked();
    void OnRightButtonClicked();
    void OnLineageButtonClicked();
    // The paging arrows follow the viewer's display (listener of its displayEvent).
    void UpdateButtonStates();
    LineageUIController* lineageViewer() const;
    FamilyboardUIController* familyBoard() const { return m_familyboardController.get(); }

    // What the lineage viewer asks of the lobby.
    int ObserveModeOf(const std::string& serverId) override;
    bool ObservePlayer(int playerId, const std::string& serverId, bool enableBanish) override;
    std::optional<PrivateServerName> FindPrivateServerName(const std::string& serverId) override;

    void SetupPlayButton();
    void OnPlayCooldownChanged(int remainingSeconds);
    bool startFinished() const { return m_startFinished; }
    static bool isScreenLandScape();

    // The server browser's play and rebirth buttons, once a server is selected.
    void JoinSelectedPublicServer();
    void RebirthOnSelectedPublicServer();
    // The private-server panel; nothing for none.
    void JoinPrivateServer(std::shared_ptr<PrivateServerInfo> pserver) override;
    // The private-server rows' ping (NetworkUtils.Ping).
    engine::Routine PingPrivateServer(std::string address, PingReport report) override;
    // The lineage viewer's observe action and the random observe.
    void ObserveGame(int targetPlayerId, std::shared_ptr<PrivateServerInfo> pserver, bool enableBanish,
                     std::shared_ptr<GameServerInfo> pubServerOverride);
    void OnRandomObserveClicked();
    // The common last step of the two public entry points. While the play cooldown applies and rewarded videos
    // are allowed, it enters only after a video watched to the end: an alert tells the wait and, while a video
    // is available and the perk clock is legal, offers one on its OK button.
    void JoinPublicServer();
    // The seconds of the play cooldown still to wait (0 when free).
    int playWait() const { return m_playWait; }
    // A rewarded video can lift the play cooldown: videos are allowed and the perk clock is legal.
    static bool PlayWaitCanBeLifted();

    SettingsUIController* settingsDialog() const { return m_settingsController.get(); }
    IGameServerBrowser* gameServerBrowser() const { return m_gameServerBrowser; }
    PrivateServerBrowserUIController* privateServerBrowser() const { return m_privateServerBrowser.get(); }
    engine::GameObject* ratePrompt() const { return m_ratePrompt.get(); }
    CooldownHandler* playCooldown() const { return m_playCooldown.get(); }
    FeatureUIController* featureMenu() const { return m_featureMenu.get(); }

private:
    engine::Routine StartUp();
    engine::Routine WaitForConfig();
    engine::Routine WaitForFamilyBoard();
    void MakeLineageViewer();
    engine::Routine CheckFeatureRewards();
    void ShowWaitingPanel(const std::string* text);
    void ShowPlayWaitAlert();
    void ShowRatePrompt();
    // A dialog of the lobby is open (the back key is its).
    bool DialogOpen() const;

    engine::Ref<SettingsUIController> m_settingsController;
    engine::Ref<FeatureUIController> m_featureMenu;
    engine::Ref<engine::GameObject> m_gameServerBrowserObject;
    IGameServerBrowser* m_gameServerBrowser = nullptr;
    engine::Ref<PrivateServerBrowserUIController> m_privateServerBrowser;
    engine::Ref<engine::GameObject> m_ratePrompt;
    engine::Ref<engine::GameObject> m_quitAlert;
    engine::Ref<LineageUIController> m_lineageController;
    engine::Ref<FamilyboardUIController> m_familyboardController;
    bool m_startFinished = false;
    int m_playWait = 0;
    std::unique_ptr<CooldownHandler> m_playCooldown;
    engine::SubscriptionSet m_subs;
    engine::Subscription m_tick;
};

}  // namespace game
