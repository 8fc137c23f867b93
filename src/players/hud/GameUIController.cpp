#include "players/hud/GameUIController.h"

#include <cfloat>
#include <cmath>

#include "core/CultureManager.h"
#include "core/FrameCounter.h"
#include "core/GlobalSettingsManager.h"
#include "core/settings/InGameSettingsUIController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "core/GameEventManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/HomeCompassController.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/HungerSlipController.h"
#include "players/hud/InGameExtraBenefitItemController.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/PetCommandsUIController.h"
#include "players/hud/PlayerBrowserUIController.h"
#include "players/hud/TemperatureMeterController.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* g = o.get(); g && g->activeSelf() != on) g->SetActive(on);
}
template <typename T>
void Show(const engine::Ref<T>& c, bool on) {
    if (auto* p = c.get(); p && p->gameObject().activeSelf() != on) p->gameObject().SetActive(on);
}
template <typename T>
bool Shown(const engine::Ref<T>& c) {
    auto* p = c.get();
    return p && p->gameObject().activeSelf();
}

float FrameTime() { return engine::Engine::Current().time().deltaTime(); }

}  // namespace

// ---- top message line

TopMessageController::TopMessageController(GameUIController& host, engine::GameObject* line) : m_host(host) {
    m_topMsgGO = engine::Ref<engine::GameObject>(line);
    if (line) {
        m_topCG = engine::Ref<engine::ui::CanvasGroup>(line->GetComponentInChildren<engine::ui::CanvasGroup>(true));
        m_topMsgTxt = engine::Ref<engine::ui::Text>(line->GetComponentInChildren<engine::ui::Text>(true));
    }
    Reset();
}

TopMessageController::~TopMessageController() {
    if (m_run) m_run->stopped = true;
}

void TopMessageController::PushTimedMessage(const std::string& text, float seconds) {
    m_timedMsgQueue.emplace_back(text, seconds);
}

void TopMessageController::SetPermanentMessage(std::optional<std::string> text) {
    m_permanentMsgQueue.push_back(std::move(text));
}

void TopMessageController::Reset() {
    m_permanentMsgQueue.clear();
    m_timedMsgQueue.clear();
    if (m_run) m_host.StopRoutine(m_run);
    m_run = m_host.StartRoutine(Run());
}

float TopMessageController::alpha() const {
    auto* cg = m_topCG.get();
    return cg ? cg->alpha : 0;
}

void TopMessageController::SetAlpha(float a) {
    if (auto* cg = m_topCG.get()) cg->alpha = a;
}

engine::Routine TopMessageController::SetText(std::optional<std::string> text) {
    auto* go = m_topMsgGO.get();
    if (text) {
        if (auto* t = m_topMsgTxt.get()) t->text = *text;
        if (go && !go->activeSelf()) {
            SetAlpha(0);
            go->SetActive(true);
        }
        while (alpha() < 1) {
            SetAlpha(alpha() + 5 * FrameTime());
            co_await engine::NextFrame();
        }
        SetAlpha(1);
    } else {
        while (alpha() > FLT_MIN) {
            SetAlpha(alpha() - 5 * FrameTime());
            co_await engine::NextFrame();
        }
        SetAlpha(0);
        if (go = m_topMsgGO.get(); go) go->SetActive(false);
    }
}

engine::Routine TopMessageController::Run() {
    SetAlpha(0);
    if (auto* go = m_topMsgGO.get()) go->SetActive(false);
    for (;;) {
        if (!m_timedMsgQueue.empty()) {
            const auto front = m_timedMsgQueue.front();
            co_await SetText(front.first);
            co_await engine::Seconds(front.second);
            co_await SetText(std::nullopt);
            if (!m_timedMsgQueue.empty()) m_timedMsgQueue.pop_front();
        } else if (!m_permanentMsgQueue.empty()) {
            if (!m_permanentMsgQueue.front()) {
                m_permanentMsgQueue.pop_front();
                continue;
            }
            co_await SetText(*m_permanentMsgQueue.front());
            const double start = engine::Engine::Current().time().time();
            for (;;) {
                const double t = engine::Engine::Current().time().time() - start;
                SetAlpha(float((std::cos(5 * t) + 1) * 0.4 + 0.2));
                if (m_permanentMsgQueue.size() > 1) {
                    m_permanentMsgQueue.pop_front();
                    break;
                }
                if (!m_timedMsgQueue.empty()) break;
                co_await engine::NextFrame();
            }
            co_await SetText(std::nullopt);
        } else {
            co_await engine::NextFrame();
        }
    }
}

// ---- the HUD

GameUIController::GameUIController() = default;
GameUIController::~GameUIController() = default;

WorldViewer* GameUIController::viewer() const { return m_viewer.get(); }

InGameNotificationController* GameUIController::notificationController() const {
    return m_notificationController.get();
}

void GameUIController::Awake() {
    Show(bloodySpots, false);
    Show(waitingPanel, true);
    Show(topInfoMessageGO, false);
    Show(showPetCommandsListButton, false);
    Show(petCommandList, false);
}

void GameUIController::Initialize(const std::string& serverName, WorldViewer* viewer, bool tutorialMode,
                                  bool observerMode, bool blockNamingSelf, bool inPrivateServer,
                                  IFeatureCombo* featureCombo, std::function<void()> quitCB) {
    m_viewer = engine::Ref<WorldViewer>(viewer);
    m_serverName = serverName;
    m_tutorialMode = tutorialMode;
    m_observerMode = observerMode;
    m_blockNamingSelf = blockNamingSelf;
    m_inPrivateServer = inPrivateServer;
    m_quitSessionCB = std::move(quitCB);
    if (auto* speeches = playerSpeechesController.get(); speeches && viewer) speeches->SetCamera(viewer->camera());
    GiveViewerToTransitionPreviewer();
    if (auto* compass = homeCompassController.get()) compass->SetViewer(viewer);
    m_topMsgController = std::make_unique<TopMessageController>(*this, topInfoMessageGO.get());
    m_featureCombo = featureCombo;
    if (m_observerMode) {
        if (auto* panel = waitingPanel.get())
            if (auto* t = panel->GetComponentInChildren<engine::ui::Text>(true)) t->text = Tr::ui("Starting Observation...");
    }
    if (!m_observerMode && !m_tutorialMode) {
        if (auto* players = PlayerManager::singleton())
            m_subs += players->selfCompanionChangedEvent.Subscribe(
                [this](ControlledObjectController* c) { OnSelfCompanionChanged(c); });
        if (auto* pets = petCommandsController.get())
            pets->familyLanguage = [] {
                auto* players = PlayerManager::singleton();
                return players ? players->selfFamilyLanguage() : std::string();
            };
        if (auto* b = showPetCommandsListButton.get())
            m_subs += b->onClick().Subscribe([this] {
                if (auto* pets = petCommandsController.get()) pets->ToggleCommandList();
            });
    }
    Show(showAnimationListButton, false);
    if (!m_observerMode && !m_tutorialMode) WireClipPicker();
    if (auto* paper = topPaperBackgroundImage.get(); paper && normalPaperBackground) paper->sprite = normalPaperBackground;
    if (auto* b = curseButton.get()) b->interactable = true;
}

void GameUIController::WireClipPicker() {
    auto* picker = customAnimPicker.get();
    if (!picker) return;
    picker->Initialize();
    if (auto* b = showAnimationListButton.get())
        m_subs += b->onClick().Subscribe([this] {
            if (auto* p = customAnimPicker.get()) p->SetOpen(!p->open());
        });
    m_subs += picker->animPlayedEvent.Subscribe([this] { StartRoutine(ClipButtonCooldown()); });
}

engine::Routine GameUIController::ClipButtonCooldown() {
    if (auto* b = showAnimationListButton.get()) b->interactable = false;
    co_await engine::Seconds(kClipButtonCooldown);
    if (auto* b = showAnimationListButton.get()) b->interactable = true;
}

engine::Routine GameUIController::ShowClipButtonFromAge(engine::Ref<PlayerController> self) {
    co_await engine::Until([&self] { return !self || self->age() >= kClipMinAge; });
    if (self) Show(showAnimationListButton, true);
}

void GameUIController::ListenToPlayers() {
    auto* players = PlayerManager::singleton();
    if (players) {
        if (!m_observerMode) {
            m_subs += players->selfHeldObjectChangeEvent.Subscribe([this](ObjectController* o) { OnSelfHeldObjectChanged(o); });
            m_subs += players->selfHeldPlayerChangeEvent.Subscribe([this](PlayerController* p) { OnSelfHeldPlayerChanged(p); });
        }
        m_subs += players->selfFoodChangeEvent.Subscribe([this](int store, int capacity, int delta, const std::string* desc) {
            auto* registry = PlayerManager::singleton();
            auto* self = registry ? registry->selfPlayer() : nullptr;
            OnSelfFoodChanged(store, capacity, delta, desc, self ? self->yumBonusStore() : 0);
        });
        m_subs += players->selfHeatChangeEvent.Subscribe([this](float heat) { RefreshTemperatureMeter(heat); });
        m_subs += players->selfDyingEvent.Subscribe([this](bool dying, DyingReason r) { OnSelfPlayerIsDying(dying, r); });
        m_subs += players->playerGoneEvent.Subscribe([this](PlayerController* p) { m_playerSubs.Drop(p); });
    }
    if (auto* events = GameEventManager::singleton())
        m_subs += events->playerBornEvent().Subscribe([this](PlayerController* p) { OnPlayerBorn(p); });
    ListenToClicks();
}

void GameUIController::Start() {
    ListenToPlayers();
    if (auto* picker = customAnimPicker.get()) picker->SetOpen(false);
    SetDescription("");
    if (auto* b = homeCompassButton.get()) m_subs += b->onClick().Subscribe([this] { HomeCompassButtonClicked(); });
    if (auto* b = rebirthCompassButton.get())
        m_subs += b->onClick().Subscribe([this] { RebirthCompassButtonClicked(); });
    if (auto* b = ancientCompassButton.get())
        m_subs += b->onClick().Subscribe([this] { AncientCompassButtonClicked(); });
    if (auto* b = settingsButton.get()) m_subs += b->onClick().Subscribe([this] { SettingsButtonClicked(); });
    if (auto* b = bookButton.get()) m_subs += b->onClick().Subscribe([this] { BookButtonClicked(); });
    if (auto* b = curseButton.get()) m_subs += b->onClick().Subscribe([this] { CurseButtonClicked(); });
    if (m_observerMode) {
        Show(keyboardButton, false);
        Show(homeCompass, false);
        Show(playerListButton, false);
        Show(pickTargetToggle, true);
        if (auto* t = pickTargetToggle.get())
            m_subs += t->onValueChanged().Subscribe([this](bool on) { OnPickTargetToggled(on); });
    } else {
        WireNamingButtons();
        Show(playerListButton, false);
        Show(pickTargetToggle, false);
    }
    Show(eatButton, false);
    Show(curseButton, false);
    Show(apocalypseCoverImage, false);
    MakeTransitionPreviewer();
    if (auto* b = playerListButton.get()) m_subs += b->onClick().Subscribe([this] { PlayerListButtonClicked(); });
    if (auto* compass = homeCompassController.get())
        if (auto* players = PlayerManager::singleton()) compass->SetHomeMarker(&players->homeMarkers());
    SetNamingAction(ENamingAction::None);
    if (auto* root = notificationRoot.get(); root && !inGameNotificationTemplate.empty()) {
        auto* popup = engine::ui::InstantiateUnder(inGameNotificationTemplate, root);
        if (popup) {
            popup->SetAsLastSibling();
            m_notificationController =
                engine::Ref<InGameNotificationController>(popup->GetComponentInChildren<InGameNotificationController>(true));
            popup->SetActive(false);
        }
    }
    StartRoutine(AutoHideCurseButton());
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
}

void GameUIController::OnDestroy() {
    if (m_currKeyboard) {
        m_currKeyboard->SetActive(false);
        m_currKeyboard.reset();
    }
    m_subs.Clear();
    m_playerSubs.Clear();
    m_topMsgController.reset();
}

engine::Routine GameUIController::CheckToHideWaitingPanel(int32_t tick) {
    co_await engine::Until([tick] { return FrameCounter::ticks() != tick; });
    co_await engine::EndOfFrame();
    Show(waitingPanel, false);
}

// ---- session events

void GameUIController::ApocalypseTriggered() {
    if (Shown(apocalypseCoverImage)) return;
    Show(apocalypseCoverImage, true);
    StartRoutine(PlayApocalypseEffect());
}

engine::Routine GameUIController::PlayApocalypseEffect() {
    auto set = [this](float a) {
        if (auto* img = apocalypseCoverImage.get()) img->color.a = a;
    };
    float a = 0;
    set(a);
    while (a < 1) {
        co_await engine::NextFrame();
        a = std::min(1.f, a + FrameTime() / 6);
        set(a);
    }
}

void GameUIController::NotificationReceived(const std::string& message, const std::string& language,
                                            float minShowSeconds, float maxShowSeconds) {
    if (auto* n = m_notificationController.get())
        n->EnqueueMessage(message, language, minShowSeconds, maxShowSeconds, InGameNotificationController::kNoSound);
}

void GameUIController::CurseTokenUpdate(int tokens) {
    m_curseTokens = tokens;
    if (tokens == 0) Show(curseButton, false);
}

std::string GameUIController::SoftShutdownText(int seconds) {
    if (seconds >= 3600) return Tr::ui("This server will shut down for system maintenance. No new players may join.");
    return CultureManager::Format(
        Tr::ui("This server will shut down for system maintenance in about {0} minutes. No new players may join."),
        {std::to_string(int(std::floor(seconds / 60.0)))});
}

std::string GameUIController::PowerlessText(bool on, int seconds) {
    if (!on) return Tr::ui("Server shutdown aborted, at least one premium user has returned to the server.");
    return CultureManager::Format(
        Tr::ui("All premium players have left and the server will shut down in about {0} minutes."),
        {std::to_string(int(std::floor(seconds / 60.0)))});
}

void GameUIController::QueueOwnNotice(const std::string& text) {
    NotificationReceived(text, GlobalSettingsManager::instance().firstLanguage(), 5, 10);
}

void GameUIController::ServerSoftShutdownReceived(int seconds) { QueueOwnNotice(SoftShutdownText(seconds)); }

void GameUIController::ServerPowerlessModeUpdated(bool on, int seconds) { QueueOwnNotice(PowerlessText(on, seconds)); }

void GameUIController::ExtraBenefitsChanged() {
    const auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    for (size_t i = 0; i < items.size(); ++i) {
        InGameExtraBenefitItemController* item = nullptr;
        if (i == m_extraItems.size()) {
            auto* root = extraBenefitItemRoot.get();
            auto* o = root ? engine::ui::InstantiateUnder(inGameExtraBenefitItemTemplate, root) : nullptr;
            item = o ? o->GetComponent<InGameExtraBenefitItemController>() : nullptr;
            if (!item) return;
            m_extraItems.emplace_back(item);
            if (!item->InitWithItemId(items[i])) item->gameObject().SetActive(false);
        } else {
            item = m_extraItems[i].get();
        }
        if (item && items[i] == 0 && item->gameObject().activeSelf()) item->StartConsumeAnimation();
    }
}

void GameUIController::ObservedTargetChanged(int) {
    Show(bloodySpots, false);
    if (auto* boxes = hungerBoxesController.get()) boxes->Reset();
    SetDescription("");
    Show(waitingPanel, true);
    StartRoutine(CheckToHideWaitingPanel(FrameCounter::ticks()));
    if (auto* browser = m_playerBrowserController.get()) browser->Close();
    if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
    if (m_topMsgController) m_topMsgController->Reset();
}

// ---- meters

void GameUIController::OnSelfFoodChanged(int foodStore, int foodCapacity, int changeDelta, const std::string* foodDesc,
                                         int yumBonusStore) {
    if (auto* boxes = hungerBoxesController.get()) boxes->Display(foodStore, foodCapacity, yumBonusStore);
    if (m_observerMode) return;
    if (auto* slip = hungerSlipController.get()) slip->Display(foodStore, foodCapacity, changeDelta);
    if (changeDelta > 0) {
        const std::string food = foodDesc ? Tr::objects(ObjectManager::TrimComments(*foodDesc)) : Tr::ui("Breast Milk");
        SetDescription(CultureManager::Format(Tr::ui("Ate {0:food name}, +{1:number} food."),
                                              {food, std::to_string(changeDelta)}));
    }
}

void GameUIController::RefreshTemperatureMeter(float heat) {
    if (auto* meter = temperatureMeterController.get()) meter->Display(heat);
}

void GameUIController::OnSelfPlayerIsDying(bool dying, DyingReason reason) {
    if (!dying) reason = DyingReason::None;
    auto paper = [this](const std::optional<engine::Sprite>& look) {
        if (auto* img = topPaperBackgroundImage.get(); img && look) img->sprite = look;
    };
    switch (reason) {
        case DyingReason::None:
        case DyingReason::Snowball:
            Show(bloodySpots, false);
            paper(normalPaperBackground);
            break;
        case DyingReason::Wound: Show(bloodySpots, true); break;
        case DyingReason::Sickness: paper(stainedPaperBackground); break;
        default: break;
    }
}

void GameUIController::OnSelfHeldObjectChanged(ObjectController* held) {
    bool food = false;
    if (held) {
        std::string line = Tr::objects(ObjectManager::TrimComments(held->rawData().description));
        if (held->rawData().foodValue > 0) {
            auto* players = PlayerManager::singleton();
            auto* self = players ? players->selfPlayer() : nullptr;
            line += self && self->heldYum() ? " [yum]" : " [meh]";
            food = true;
        }
        SetDescription(line);
    } else {
        SetDescription("");
    }
    Show(eatButton, food);
    RefreshHandHeldHints(held);
}

void GameUIController::OnPlayerBorn(PlayerController* player) {
    if (!player) return;
    m_playerSubs.Add(player, player->typeTextEvent.Subscribe([this](PlayerController* p,
                                                                    std::shared_ptr<ITypeTextEventParam> param) {
        if (auto* speeches = playerSpeechesController.get(); speeches && p && param) param->Display(*p, *speeches);
    }));
    auto* players = PlayerManager::singleton();
    if (m_observerMode || !players || players->selfPlayer() != player) return;
    m_playerSubs.Add(player, player->nameChangeEvent.Subscribe(
                                 [this](PlayerController* p, const std::string& name) { UpdateSelfNamingAction(p, name); }));
    StartRoutine(CheckOwnName(player));
    if (!m_tutorialMode && customAnimPicker) StartRoutine(ShowClipButtonFromAge(engine::Ref<PlayerController>(player)));
}

void GameUIController::LocationSpeechUpdated(int x, int y, const std::string& text) {
    if (auto* speeches = playerSpeechesController.get()) speeches->Display(x, y, text);
}

void GameUIController::HomeCompassButtonClicked() {
    engine::LogInfo("HomeCompassButtonClicked");
    if (auto* c = homeCompassController.get()) c->swapCompass(HomeMarkerType::HomeMarker);
}

void GameUIController::RebirthCompassButtonClicked() {
    engine::LogInfo("RebirthCompassButtonClicked");
    if (auto* c = homeCompassController.get()) c->swapCompass(HomeMarkerType::RebirthMarker);
}

void GameUIController::AncientCompassButtonClicked() {
    engine::LogInfo("AncientCompassButtonClicked");
    if (auto* c = homeCompassController.get()) c->swapCompass(HomeMarkerType::AncientMarker);
}

void GameUIController::SetDescription(const std::string& text) {
    if (auto* t = generalInfoText.get()) t->text = text;
}

// ---- companion

void GameUIController::OnSelfCompanionChanged(ControlledObjectController* companion) {
    Show(showPetCommandsListButton, companion != nullptr);
    auto* pets = petCommandsController.get();
    if (!pets) return;
    pets->SetTarget(companion);
    if (!companion) pets->SetShowCommandList(false);
    if (companion && companion->Name.empty() && m_namingAction == ENamingAction::None) {
        SetNamingAction(ENamingAction::CompanionName);
        StartRoutine(HandlePlayerNaming());
    } else if (!companion && m_namingAction == ENamingAction::CompanionName) {
        SetNamingAction(ENamingAction::None);
    }
}

void GameUIController::OnWorldMapClicked() {
    if (auto* pets = petCommandsController.get()) pets->SetShowCommandList(false);
}

// ---- observer's controls

void GameUIController::OnPickTargetToggled(bool on) {
    if (auto* browser = m_playerBrowserController.get(); browser && on) browser->Close();
    if (!m_topMsgController) return;
    if (on)
        m_topMsgController->SetPermanentMessage(Tr::ui("Tap on screen to select a different player"));
    else
        m_topMsgController->SetPermanentMessage(std::nullopt);
}

PlayerBrowserUIController* GameUIController::playerBrowser() const { return m_playerBrowserController.get(); }

void GameUIController::PlayerListButtonClicked() {
    if (!m_playerBrowserController && !playerBrowserTemplate.empty())
        if (auto* o = engine::ui::InstantiateUnder(playerBrowserTemplate, gameObjectPtr()))
            m_playerBrowserController =
                engine::Ref<PlayerBrowserUIController>(o->GetComponentInChildren<PlayerBrowserUIController>(true));
    if (auto* browser = m_playerBrowserController.get()) browser->Display();
    if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
}

void GameUIController::OnObserveTargetPicked(bool pickedAPlayer) {
    if (pickedAPlayer) {
        if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
        return;
    }
    if (m_topMsgController && m_topMsgController->timedMsgQueueCount() == 0)
        m_topMsgController->PushTimedMessage(Tr::ui("No other player nearby"), 2);
}

// ---- settings and quit

void GameUIController::SettingsButtonClicked() {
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
    list->Show(m_observerMode || m_inPrivateServer, m_featureCombo, [] {}, [this] { Quit(); });
}

void GameUIController::Quit() {
    Show(m_settingsController, false);
    if (m_quitSessionCB) m_quitSessionCB();
}

}  // namespace game
