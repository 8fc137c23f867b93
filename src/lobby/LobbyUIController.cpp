/*
 * Runs the lobby screen: it wires the buttons, makes most panels at their first use and starts the
 * next game. Awake subscribes, StartUp brings up the play cooldown and the lineage viewer, and
 * Update handles deep links, the rate prompt and the back key. Joining or observing writes the
 * choice into GameServerManager, shows the waiting panel and loads the game scene, in that order,
 * since the game session reads those fields. Panels are held through Refs and looked up again
 * after each wait, because they can be destroyed meanwhile.
 */
#include "lobby/LobbyUIController.h"
#include "lobby/NetworkUtils.h"

#include "core/CultureManager.h"
#include "core/GestureDemoEntry.h"
#include "core/GlobalSettingsManager.h"
#include "core/services/RatePrompt.h"
#include "core/perks/LifeScoreManager.h"
#include "core/publisher/AdUtils.h"
#include "core/publisher/AnalyticsUtils.h"
#include "core/publisher/SdkManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "lineage/DeeplinkManager.h"
#include "lineage/DiscourseManager.h"
#include "lineage/FamilyboardUIController.h"
#include "lineage/LineageUIController.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/ConfigManager.h"
#include "lobby/GameServerManager.h"
#include "lobby/IGameServerBrowser.h"
#include "lobby/Notices.h"
#include "lobby/PlayCooldown.h"
#include "lobby/RatePromptUIController.h"
#include "lobby/SettingsUIController.h"
#include "platform/FeatureUIController.h"
#include "core/perks/FeatureManager.h"
#include "platform/GameStatisticsManager.h"
#include "privateservers/PrivateServerBrowserUIController.h"
#include "privateservers/PrivateServerInfo.h"
#include "privateservers/PrivateServerManager.h"

namespace game {

// Used until the remote configuration is ready, and afterwards too when that configuration brings
// no progression of its own.
const std::vector<int> LobbyUIController::kFallbackCooldownTimes = {30, 120, 300, 600};

namespace {

constexpr float kLongToast = 3.5f;

// Dereferenced without a test: BuildLobbyScene makes the manager before it instantiates the lobby.
GameServerManager& Servers() { return *GameServerManager::Instance(); }

// The last step of a hand-off: the fields in GameServerManager have to be set before this is
// called.
void LoadGame() { engine::Engine::Current().scenes().LoadScene(LobbyUIController::kGameScene); }

// The entry times of the recent public games, oldest first, that the play cooldown counts.
std::vector<int64_t> RecentPublicGames() { return GameStatisticsManager::Instance()->recentPublicGames(); }

// An empty reference is accepted, so a template may leave the button out.
void Hide(const engine::Ref<engine::ui::Button>& b) {
    if (auto* p = b.get()) p->gameObject().SetActive(false);
}

// Reads the reference at the time of the call, so a button assigned later needs a Bind of its own.
// The subscription lives in subs.
void Bind(engine::SubscriptionSet& subs, const engine::Ref<engine::ui::Button>& b, std::function<void()> fn) {
    if (auto* p = b.get()) subs += p->onClick().Subscribe(std::move(fn));
}

// Null counts as not shown, so callers can pass the result of an empty Ref straight in.
bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

bool LobbyUIController::isScreenLandScape() { return HealthyGamingDeclarationUIController::isScreenLandScape(); }

// ---- creation and start-up

LobbyUIController::LobbyUIController() = default;
LobbyUIController::~LobbyUIController() = default;

void LobbyUIController::Awake() {
    // (The play button's own component may wake after this one: its button is taken from its object.)
    if (auto* play = chooseServerButton.get())
        if (auto* b = play->gameObject().GetComponent<engine::ui::Button>()) {
            // The button starts disabled. This class does not enable it again; it only passes the
            // remaining wait to the CooldownButton beside it.
            b->interactable = false;
            m_subs += b->onClick().Subscribe([this] { OnGetBornClicked(); });
        }
    Bind(m_subs, randomObserveButton, [this] { OnRandomObserveClicked(); });
    Bind(m_subs, leftButton, [this] { OnLeftButtonClicked(); });
    Bind(m_subs, rightButton, [this] { OnRightButtonClicked(); });
    Bind(m_subs, settingsButton, [this] { OnSettingsButtonClicked(); });
    Bind(m_subs, forumButton, [this] { OnLifeStoriesButtonClicked(); });
    Bind(m_subs, familyboardButton, [this] { OnFamilyboardClicked(); });
    Bind(m_subs, animEditButton, [this] { OnAnimationEditButtonClicked(); });
    Bind(m_subs, featuresButton, [this] { OnFeatureButtonClicked(); });
    Bind(m_subs, lineageButton, [this] { OnLineageButtonClicked(); });
    Bind(m_subs, privateServerButton, [this] { OnViewPrivateServersClicked(); });
    // The arrows stay disabled until the viewer has displayed something and UpdateButtonStates
    // knows where in the list it stands.
    if (auto* b = leftButton.get()) b->interactable = false;
    if (auto* b = rightButton.get()) b->interactable = false;
    if (auto* p = waitingPanel.get()) p->SetActive(false);
}

void LobbyUIController::Start() { StartRoutine(StartUp()); }

// The play button is set up before the waits for the viewer, so that slow life keys do not hold up
// playing. Without a viewer the routine skips those waits and still finishes.
engine::Routine LobbyUIController::StartUp() {
    // The family board shows only while the forum service is up.
    Hide(familyboardButton);
    if (auto* b = featuresButton.get()) {
        b->interactable = true;
        b->gameObject().SetActive(true);
    }
    MakeLineageViewer();
    // The animation editor is always available where the client has it.
    if (auto* b = animEditButton.get()) {
        b->interactable = true;
        b->gameObject().SetActive(engine::Engine::Current().scenes().Has(kAnimatorScene));
    }
    co_await engine::NextFrame();
    if (auto* config = ConfigManager::singleton()) config->DisplayNewVersionOnce();
    SetupPlayButton();
    if (m_lineageController) {
        // A destroyed viewer also ends the wait; otherwise this routine would hang and
        // m_startFinished would stay false.
        if (!m_lineageController->hasStarted())
            co_await engine::Until([this] { return !m_lineageController || m_lineageController->hasStarted(); });
        if (auto* viewer = m_lineageController.get()) {
            // Waits only while a request for the keys is under way. Without keys the viewer
            // displays nothing here, and the family board's button stays hidden.
            if (!viewer->hasLifeKeys() && viewer->gettingKeys())
                co_await engine::Until([this] { return !m_lineageController || !m_lineageController->gettingKeys(); });
            if (auto* v = m_lineageController.get(); v && v->hasLifeKeys()) {
                v->DisplaySelf();
                StartRoutine(WaitForFamilyBoard());
            }
        }
    }
    // Update leaves deep links and the rate prompt alone until now, so a linked life is not
    // overwritten by the DisplaySelf above.
    m_startFinished = true;
}

// Makes the viewer and then the family board, which needs a pointer to it. An empty template name
// means the lobby goes without that panel; a viewer that cannot be made also hides its button.
void LobbyUIController::MakeLineageViewer() {
    if (lineageTemplate.empty()) return;
    auto* o = engine::Engine::Current().scenes().Instantiate(lineageTemplate);
    auto* viewer = o ? o->GetComponent<LineageUIController>() : nullptr;
    if (!viewer) {
        engine::LogError("The lineage viewer is not available.");
        Hide(lineageButton);
        return;
    }
    m_lineageController = engine::Ref<LineageUIController>(viewer);
    viewer->SetLobbyUIController(this);
    // Each display can change the position in the list or whose life is shown, and both decide
    // what the arrows may do.
    m_subs += viewer->displayEvent.Subscribe([this] { UpdateButtonStates(); });
    // The paging arrows stand on the viewer's panel.
    if (!leftButton) leftButton = viewer->leftButton;
    if (!rightButton) rightButton = viewer->rightButton;
    Bind(m_subs, leftButton, [this] { OnLeftButtonClicked(); });
    Bind(m_subs, rightButton, [this] { OnRightButtonClicked(); });
    if (auto* b = leftButton.get()) b->interactable = false;
    if (auto* b = rightButton.get()) b->interactable = false;
    // The family board follows the viewer; it stays hidden until its button (offered only while the forum
    // service is up) shows it.
    if (familyboardTemplate.empty()) return;
    if (auto* b = engine::Engine::Current().scenes().Instantiate(familyboardTemplate))
        if (auto* board = b->GetComponent<FamilyboardUIController>()) {
            m_familyboardController = engine::Ref<FamilyboardUIController>(board);
            board->SetLobbyUIController(this);
            board->SetLineageUIController(viewer);
        }
}

// Waits until the forum service has left Processing. Only Success shows the button; any other
// outcome, or no manager at all, leaves it hidden.
engine::Routine LobbyUIController::WaitForFamilyBoard() {
    co_await engine::Until([] {
        auto* board = DiscourseManager::singleton();
        return !board || board->Status() != DiscourseManager::EStatus::Processing;
    });
    auto* board = DiscourseManager::singleton();
    if (auto* b = familyboardButton.get())
        b->gameObject().SetActive(board && board->Status() == DiscourseManager::EStatus::Success);
}

// Runs at each enabling and not just once; TryApplyReward decides whether there is something to
// give.
void LobbyUIController::OnEnable() { StartRoutine(CheckFeatureRewards()); }

engine::Routine LobbyUIController::CheckFeatureRewards() {
    co_await engine::Until([] {
        auto* scores = LifeScoreManager::singleton();
        return scores && scores->Initialized();
    });
    co_await engine::Seconds(1.0);
    // Fetched again, since the manager seen before the pause may be gone by now.
    auto* scores = LifeScoreManager::singleton();
    std::optional<FeatureConfigs::ComFeature> reward;
    if (!scores || !scores->TryApplyReward(reward) || !reward) co_return;
    // Only a menu that already exists needs rebuilding; otherwise it is first made when its button
    // is pressed.
    if (auto* menu = m_featureMenu.get()) menu->RebuildFeatureMenu();
    // Placeholder 0 takes the upgrade's name, empty if it has none, and 1 the minutes: a reward of
    // 30 reads "for 30 minutes".
    const std::string message =
        CultureManager::Format(Tr::ui("You have been rewarded with the {0:Upgrade Name} upgrade for {1:duration in minutes} minutes."),
                               {reward->head.text().value_or(""), std::to_string(reward->mins)}) +
        "\n\n" + Tr::ui("Open the Upgrades window to read about the upgrade.") + "\n" +
        Tr::ui("Gain more Life Score to get more rewards.");
    engine::ui::Dialogs::ShowAlert(Tr::ui("You have received a reward!"), message, {{Tr::ui("OK"), nullptr}});
}

// Can be called again: the old tick subscription is dropped before the handler it belongs to is
// replaced. The handler gets RecentPublicGames as a function, so it can ask for the entry times
// itself.
void LobbyUIController::SetupPlayButton() {
    m_tick.Reset();
    m_playCooldown = std::make_unique<CooldownHandler>(this, RecentPublicGames);
    std::optional<std::vector<int>> progression = kFallbackCooldownTimes;
    auto* config = ConfigManager::singleton();
    if (!config || !config->ready()) {
        // The countdown starts at once on the fallback times, and WaitForConfig replaces them when
        // the configuration arrives.
        StartRoutine(WaitForConfig());
    } else if (auto p = config->playCooldownProgression()) {
        progression = std::move(p);
    }
    m_playCooldown->SetCooldownProgression(progression);
    // Subscribed before Start, so that a tick sent while starting is not lost.
    m_tick = m_playCooldown->onCooldownTick().Subscribe([this](int s) { OnPlayCooldownChanged(s); });
    m_playCooldown->Start();
}

// Swaps the fallback progression for the configured one. The handler is tested after the wait
// because OnDestroy drops it.
engine::Routine LobbyUIController::WaitForConfig() {
    co_await engine::Until([] {
        auto* c = ConfigManager::singleton();
        return c && c->ready();
    });
    // The running countdown goes on: the new progression counts from the next start-up.
    if (auto p = ConfigManager::singleton()->playCooldownProgression(); p && m_playCooldown)
        m_playCooldown->SetCooldownProgression(p);
}

// The seconds are kept here as well as on the button: JoinPublicServer tests m_playWait, and zero
// means no wait.
void LobbyUIController::OnPlayCooldownChanged(int remainingSeconds) {
    m_playWait = remainingSeconds;
    if (auto* play = chooseServerButton.get()) play->SetCooldown(remainingSeconds);
}

// Shared by the button and the wait alert so that both agree on whether a video can be offered. It
// takes a FeatureManager, a legal perk clock and permission for video ads.
bool LobbyUIController::PlayWaitCanBeLifted() {
    auto* perks = FeatureManager::singleton();
    return perks && perks->legalTime() && AdUtils::GetManager().isVideoAdAllowed();
}

// The subscription goes before the handler whose event it listens to, so no tick reaches a lobby
// being taken down.
void LobbyUIController::OnDestroy() {
    m_tick.Reset();
    m_playCooldown.reset();
}

// ---- every frame

void LobbyUIController::Update() {
    if (m_startFinished) {
        if (auto* links = DeeplinkManager::singleton())
            if (auto life = links->TryPopReceivedLineageInfo())
                if (auto* viewer = m_lineageController.get()) {
                    // The old life is cleared and the role set to Other before displaying, so that
                    // UpdateButtonStates turns the left arrow into the way back to the user's own
                    // lives.
                    viewer->Clear();
                    viewer->SetOriginRole(ELineageRole::Other);
                    viewer->Display(life->playerId, life->serverId, life->lineageId);
                    viewer->Show();
                }
        if (RatePrompt::TakeShowOnce()) ShowRatePrompt();
    }
    // Asked every frame, because the clock, the manager or the ad permission can change while the
    // countdown runs.
    if (auto* play = chooseServerButton.get()) play->SetWaitCanBeLifted(PlayWaitCanBeLifted());
    // The back key asks the publisher's quit dialog, unless a dialog of the lobby takes it.
    if (!DialogOpen()) SdkManager::Instance()->IfAppQuit();
}

// Tells whether a lobby dialog should take the back key. A new dialog has to be added here, or the
// back key would bring up the quit dialog over it. The about dialog is reached through the
// settings that own it.
bool LobbyUIController::DialogOpen() const {
    if (engine::ui::Dialogs::IsAlertShown() || Shown(m_ratePrompt.get()) || Shown(waitingPanel.get())) return true;
    if (auto* menu = m_featureMenu.get(); menu && Shown(&menu->gameObject())) return true;
    if (auto* s = m_settingsController.get(); s && (Shown(&s->gameObject()) || (s->aboutDialog() && Shown(&s->aboutDialog()->gameObject()))))
        return true;
    if (auto* p = m_privateServerBrowser.get(); p && Shown(&p->gameObject())) return true;
    // The browser is tested through its object, since IGameServerBrowser offers no way to reach
    // one.
    return Shown(m_gameServerBrowserObject.get());
}

// The prompt is made once and shown again from then on; if its object was destroyed, the empty Ref
// makes a new one.
void LobbyUIController::ShowRatePrompt() {
    if (!m_ratePrompt) {
        auto* o = engine::ui::InstantiateUnder(ratePromptTemplate, &gameObject());
        if (!o) return;
        m_ratePrompt = engine::Ref<engine::GameObject>(o);
    }
    if (auto* prompt = m_ratePrompt->GetComponent<RatePromptUIController>())
        prompt->Show(Tr::ui("Are you having fun?"), Tr::ui("Help us by rating the game!"));
}

// ---- buttons

void LobbyUIController::OnGetBornClicked() {
    // Only the new tutorial branches off here; the old one is handled in JoinPublicServer, after a
    // server was chosen. If the client lacks the tutorial scene, the press opens the server
    // browser.
    auto& settings = GlobalSettingsManager::instance();
    if (!settings.useOldTutorial() && settings.tutorialMode() &&
        engine::Engine::Current().scenes().Has(kTutorialScene)) {
        engine::Engine::Current().scenes().LoadScene(kTutorialScene);
        return;
    }
    OnChooseServerButtonClicked();
}

// Makes the browser at the first press and initialises it once; later presses only display it.
void LobbyUIController::OnChooseServerButtonClicked() {
    if (!m_gameServerBrowser) {
        auto* o = engine::ui::InstantiateUnder(gameServerBrowserTemplate, &gameObject());
        if (!o) {
            engine::LogError("The server browser is not available.");
            return;
        }
        m_gameServerBrowserObject = engine::Ref<engine::GameObject>(o);
        m_gameServerBrowser = o->GetComponentInChildren<IGameServerBrowser>(true);
        if (!m_gameServerBrowser) {
            engine::LogError("The server browser template has no browser.");
            return;
        }
        m_gameServerBrowser->Initialize(this);
    }
    // The browser pointer cannot tell that its object is gone, but the Ref can. This press just
    // clears the pointer, and the next one builds a new browser.
    if (!m_gameServerBrowserObject) {  // destroyed with its object
        m_gameServerBrowser = nullptr;
        return;
    }
    m_gameServerBrowser->Display();
}

// The panel is stored only once it has been found, so a failed press leaves nothing behind in the
// Ref and the next press tries again.
void LobbyUIController::OnViewPrivateServersClicked() {
    if (!m_privateServerBrowser) {
        auto* o = engine::ui::InstantiateUnder(privateServerBrowserTemplate, &gameObject());
        auto* panel = o ? o->GetComponentInChildren<PrivateServerBrowserUIController>(true) : nullptr;
        if (!panel) {
            engine::LogError("The private-server panel is not available.");
            return;
        }
        m_privateServerBrowser = engine::Ref<PrivateServerBrowserUIController>(panel);
        panel->Initialize(this);
    }
    m_privateServerBrowser->Display();
}

void LobbyUIController::OnSettingsButtonClicked() {
    if (!m_settingsController) {
        auto* o = engine::ui::InstantiateUnder(settingsTemplate, &gameObject());
        if (!o) return;
        m_settingsController = engine::Ref<SettingsUIController>(o->GetComponent<SettingsUIController>());
        if (!m_settingsController) return;
    }
    // The lineage viewer shows names and texts in the chosen language: OK refreshes it when the language, the
    // speech filter or the lobby nudity changed.
    auto& settings = GlobalSettingsManager::instance();
    // Copies from before the dialog opens, captured by value and compared when OK is pressed.
    // Going from "en" to "de" refreshes the viewer; changing only the in-game nudity does not.
    const bool nudity = settings.nudityInLobby();
    const std::string language = settings.firstLanguage();
    const bool filter = settings.useBWFForSpeeches();
    m_settingsController->gameObject().SetAsLastSibling();
    m_settingsController->Show(FeatureManager::singleton(), [this, nudity, language, filter] {
        auto& now = GlobalSettingsManager::instance();
        if (now.nudityInLobby() != nudity || now.firstLanguage() != language || now.useBWFForSpeeches() != filter)
            if (auto* viewer = m_lineageController.get()) viewer->RefreshDisplay();
    }, nullptr);
}

void LobbyUIController::OnLifeStoriesButtonClicked() {
    // A forum address in the preferences takes precedence over the built-in one.
    engine::ui::Dialogs::OpenURL(engine::Engine::Current().prefs().GetString(kForumSetting, kDefaultForum));
}

void LobbyUIController::OnAnimationEditButtonClicked() {
    // StartUp already hides the button when the scene is absent; this keeps the waiting panel from
    // appearing with nothing to load.
    if (!engine::Engine::Current().scenes().Has(kAnimatorScene)) return;
    const std::string text = Tr::ui("loading...");
    ShowWaitingPanel(&text);
    engine::Engine::Current().scenes().LoadScene(kAnimatorScene);
}

void LobbyUIController::OnFeatureButtonClicked() {
    if (!m_featureMenu) {
        auto* o = engine::ui::InstantiateUnder(featureMenuTemplate, &gameObject());
        if (!o) return;
        m_featureMenu = engine::Ref<FeatureUIController>(o->GetComponent<FeatureUIController>());
        if (!m_featureMenu) return;
    }
    // Moved behind its siblings in order so that it is drawn over panels made after it.
    m_featureMenu->gameObject().SetAsLastSibling();
    m_featureMenu->Show();
}

void LobbyUIController::OnFamilyboardClicked() {
    // Show is skipped while the board is already open.
    if (auto* board = m_familyboardController.get(); board && !board->shown()) board->Show();
}

// ---- the lineage viewer

LineageUIController* LobbyUIController::lineageViewer() const { return m_lineageController.get(); }

void LobbyUIController::OnLineageButtonClicked() {
    if (auto* viewer = m_lineageController.get()) viewer->Show();
}

// Steps back through the user's own lives. From someone else's life it does not step but returns
// to the user's own life selected last.
void LobbyUIController::OnLeftButtonClicked() {
    auto* viewer = m_lineageController.get();
    if (!viewer) return;
    if (viewer->originRole() == ELineageRole::Self) viewer->LastSelf();
    viewer->DisplaySelf();
}

// Has no meaning for someone else's life, for which UpdateButtonStates also hides the arrow.
void LobbyUIController::OnRightButtonClicked() {
    auto* viewer = m_lineageController.get();
    if (!viewer || viewer->originRole() != ELineageRole::Self) return;
    viewer->NextSelf();
    viewer->DisplaySelf();
}

void LobbyUIController::UpdateButtonStates() {
    auto* viewer = m_lineageController.get();
    if (!viewer) return;
    auto* left = leftButton.get();
    auto* right = rightButton.get();
    // For someone else's life the left arrow stays usable whatever the index, as the way back.
    if (viewer->originRole() != ELineageRole::Self) {
        if (left) left->interactable = true;
        if (right) {
            right->interactable = false;
            right->gameObject().SetActive(false);
        }
        return;
    }
    // With three lives, index 0 allows only right, 1 both and 2 only left; with a single life both
    // are disabled.
    if (left) left->interactable = viewer->lifeKeyIndex() > 0;
    if (right) {
        right->interactable = viewer->lifeKeyIndex() < viewer->lifeKeyCount() - 1;
        right->gameObject().SetActive(true);
    }
}

// Searches the unfiltered public list first, so servers hidden from this user are found too, then
// the private ones. An id known to neither gives 0.
int LobbyUIController::ObserveModeOf(const std::string& serverId) {
    if (auto server = Servers().FindServerInfo(serverId, false)) return server->observe();
    if (auto* privates = PrivateServerManager::singleton())
        if (auto live = privates->FindGameServerInfo(serverId)) return live->observe();
    return 0;
}

// Tries the public servers first. A hit changes the selected server, which ObserveGame then picks
// up, so no record is passed along. Returns false, starting nothing, if neither manager knows the
// id.
bool LobbyUIController::ObservePlayer(int playerId, const std::string& serverId, bool enableBanish) {
    if (Servers().SelectServer(serverId)) {
        ObserveGame(playerId, nullptr, enableBanish, nullptr);
        return true;
    }
    auto* privates = PrivateServerManager::singleton();
    auto record = privates ? privates->FindServerInfo(serverId) : nullptr;
    if (!record) return false;
    ObserveGame(playerId, std::move(record), enableBanish, nullptr);
    return true;
}

// Pairs the private server's name with whether it is the user's own; an unknown id gives nullopt.
std::optional<ILineageHost::PrivateServerName> LobbyUIController::FindPrivateServerName(const std::string& serverId) {
    auto* privates = PrivateServerManager::singleton();
    auto record = privates ? privates->FindServerInfo(serverId) : nullptr;
    if (!record) return std::nullopt;
    return PrivateServerName{record->stat1c.serverName, privates->IsOwnServer(serverId)};
}

// ---- hand-off

void LobbyUIController::JoinSelectedPublicServer() {
    // The manager outlives the lobby, so the fields are overwritten on each join; otherwise a
    // private server or observer mode from the last game would carry over.
    auto& m = Servers();
    m.privateServer.reset();
    m.publicServer = m.selected();
    m.isObserverMode = false;
    m.isRebirthDesired = false;
    // -1 stands for no particular player.
    m.observeTargetId = -1;
    JoinPublicServer();
}

void LobbyUIController::RebirthOnSelectedPublicServer() {
    auto& m = Servers();
    m.privateServer.reset();
    m.publicServer = m.selected();
    m.isObserverMode = false;
    // The one difference from JoinSelectedPublicServer.
    m.isRebirthDesired = true;
    m.observeTargetId = -1;
    JoinPublicServer();
}

// The gate for public games; private games and observing go to LoadGame directly. The old
// tutorial's gesture demo comes first and is given the game scene's name. After that a remaining
// wait blocks only where video ads are allowed: with 45 seconds left and no ads allowed, the game
// loads at once.
void LobbyUIController::JoinPublicServer() {
    auto& settings = GlobalSettingsManager::instance();
    if (settings.useOldTutorial() && (settings.tutorialMode() || !settings.gestureVideoPlayed())) {
        GestureDemoEntry::Start(kGameScene);
        return;
    }
    if (m_playWait > 0 && AdUtils::GetManager().isVideoAdAllowed()) {
        ShowPlayWaitAlert();
        return;
    }
    ShowWaitingPanel(nullptr);
    LoadGame();
}

void LobbyUIController::ShowPlayWaitAlert() {
    auto& ads = AdUtils::GetManager();
    const auto* play = chooseServerButton.get();
    // The button formats the time; without one the bare number of seconds is shown.
    const std::string wait = play ? play->FormatTime(m_playWait) : std::to_string(m_playWait);
    std::string message = CultureManager::Format(Tr::ui("You can play again in {0:time}."), {wait}) + "\n\n";
    // No offer while the perk clock is illegal: the wait is measured on the device's clock.
    if (!PlayWaitCanBeLifted() || !ads.isVideoAdAvailable()) {
        // Here the alert has only an OK without an action, so the player has to sit out the wait.
        message += Tr::ui("No video is available right now.");
        engine::ui::Dialogs::ShowAlert(Tr::ui("Please wait"), message, {{Tr::ui("OK"), nullptr}});
        return;
    }
    message += Tr::ui("Watch a video to play now.");
    // A Ref and not this, because the video's callback may come after the lobby has been
    // destroyed.
    engine::Ref<LobbyUIController> self(this);
    auto watch = [self] {
        AdUtils::GetManager().playVideoAd([self](bool watched) {
            // An unfinished video starts nothing: the player stays in the lobby with the wait
            // still running.
            if (!watched) {
                engine::LogWarning("Video ad played unsuccessfully.");
                return;
            }
            auto* lobby = self.get();
            if (!lobby) return;  // the lobby was left meanwhile
            AnalyticsUtils::OnVideoAdPlayed("play game");
            // Loads directly, since JoinPublicServer would find m_playWait still above zero and
            // show the alert again. The server chosen before the alert still stands in the
            // hand-off fields.
            lobby->ShowWaitingPanel(nullptr);
            LoadGame();
        });
    };
    engine::ui::Dialogs::ShowAlert(Tr::ui("Please wait"), message, {{Tr::ui("OK"), watch}, {Tr::ui("Cancel"), nullptr}});
}

void LobbyUIController::JoinPrivateServer(std::shared_ptr<PrivateServerInfo> pserver) {
    // Tested before any field is touched, so a null record leaves the hand-off as it was.
    if (!pserver) return;
    auto& m = Servers();
    m.privateServer = std::move(pserver);
    // Cleared so that only the private server is left in the hand-off.
    m.publicServer.reset();
    m.isObserverMode = false;
    m.isRebirthDesired = true;
    m.observeTargetId = -1;
    ShowWaitingPanel(nullptr);
    LoadGame();
}

engine::Routine LobbyUIController::PingPrivateServer(std::string address, PingReport report) {
    // Both arguments are taken by value and moved on, because the routine can run past this call.
    return NetworkUtils::Ping(std::move(address), std::move(report));
}

void LobbyUIController::ObserveGame(int targetPlayerId, std::shared_ptr<PrivateServerInfo> pserver, bool enableBanish,
                                    std::shared_ptr<GameServerInfo> pubServerOverride) {
    auto& m = Servers();
    m.privateServer = std::move(pserver);
    // The override lets random observing name a server without changing the user's selection. This
    // field is filled for a private server too; a non-null privateServer is what marks the game as
    // private.
    m.publicServer = pubServerOverride ? std::move(pubServerOverride) : m.selected();
    m.isObserverMode = true;
    m.isRebirthDesired = false;
    m.observeTargetId = targetPlayerId;
    m.enableObserverBanish = enableBanish;
    const std::string text = Tr::ui("Starting Observation...");
    ShowWaitingPanel(&text);
    LoadGame();
}

// A null pick means there is no server to observe, and the lobby stays as it is.
void LobbyUIController::OnRandomObserveClicked() {
    auto server = Servers().PickRandomServerToObserve();
    if (!server) {
        engine::ui::Dialogs::ShowToast(Tr::ui("No one to observe"), kLongToast);
        return;
    }
    ObserveGame(-1, nullptr, false, std::move(server));
}

// Null text keeps the panel's own wording. Callers load another scene right after, so nothing here
// hides the panel again; while shown it counts as a dialog and holds back the quit dialog.
void LobbyUIController::ShowWaitingPanel(const std::string* text) {
    auto* panel = waitingPanel.get();
    if (!panel) return;
    if (text)
        if (auto* t = panel->GetComponentInChildren<engine::ui::Text>(true)) t->text = *text;
    panel->SetActive(true);
}

}  // namespace game
