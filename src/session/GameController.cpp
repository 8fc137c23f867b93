#include "session/GameController.h"

#include <algorithm>
#include "session/NoticeTypes.h"
#include "lobby/ServerExtraInfoManager.h"
#include "world/SoundDelegationManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"
#include "players/hud/PetCommandsUIController.h"

#include <cstdio>

#include "core/services/AccountManager.h"
#include "core/CultureManager.h"
#include "core/FrameCounter.h"
#include "core/GameEventManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/TypeName.h"
#include "net/CommandController.h"
#include "net/RemoteIOController.h"
#include "net/ServerMessageParser.h"
#include "engine/Engine.h"
#include "engine/Utf8.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/net/Socket.h"
#include "lobby/GameServerManager.h"
#include "lobby/ServerExtraInfoManager.h"
#include "world/SoundDelegationManager.h"
#include "core/perks/FeatureManager.h"
#include "core/perks/LifeScoreManager.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerPlaceholder.h"
#include "privateservers/PrivateServerManager.h"
#include "world/ObjectManager.h"
#include "world/ObjectRawData.h"
#include "world/ControlledObjectController.h"
#include "core/IAnimationClipStore.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/InGameCustomAnimUIController.h"
#include "players/GestureController.h"
#include "players/ObserverGestureController.h"
#include "core/publisher/AnalyticsUtils.h"
#include "core/services/LocalRecordsManager.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "world/HighlightController.h"
#include "world/GridCells.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

GameController::GameController() = default;
GameController::~GameController() = default;

void GameController::AwakeInstance() { RegisterNoticeTypes(); }

void GameController::Start() { StartSession(); }

void GameController::OnDestroy() {
    // The clips received during the game leave with it.
    if (auto* clips = CustomAnimManager::singleton()) clips->PurgeTemporaryAnimations();
    if (m_cmdController) m_cmdController->SetIOHandle(nullptr);
    m_connection.reset();
    GlobalSettingsManager::instance().useCamSizeOverride = false;
}

// ---- start

void GameController::StartSession() {
    // The parser first (the HUD comes with the in-game interface).
    m_parser = std::make_unique<ServerMessageParser>(*this);
    MakeHud();
    ResetSessionState();
    WireHud();
    PrepareSession();
    if (!ChooseServer() || !CheckTicket()) return;
    BindWorld();
    InitializeHud();
    Connect();
}

void GameController::ResetSessionState() {
    FrameCounter::Reset();
    if (auto* events = GameEventManager::singleton()) events->StartInstance(EGameType::OnlineGame);
    m_startTime = engine::Engine::Current().time().unscaledTime();
    m_apocalypseTriggered = false;
    m_privateLoginCode.clear();
    m_privateLoginHash.clear();
    m_privateIsPowerUser = false;
    auto* privates = PrivateServerManager::singleton();
    m_hasAnyValidPrivateServer = privates && privates->hasAnyValidPrivateServer();
    auto* perks = FeatureManager::singleton();
    m_features = perks ? perks->features() : std::vector<int>{};
}

void GameController::PrepareSession() {
    GlobalSettingsManager::instance().useCamSizeOverride = false;
    auto* servers = GameServerManager::singleton();
    m_observerMode = servers && servers->isObserverMode;
    m_observerTarget = servers ? servers->observeTargetId : -1;
    if (auto* players = PlayerManager::singleton())
        // Banishment votes are always possible in play; an observer may vote only where the lobby allows it.
        players->InitSession(m_observerMode, !m_observerMode || (servers && servers->enableObserverBanish));
    else
        engine::LogError("GameController found no PlayerManager: the session's player mode is not set.");
    // The command sender exists before any connect outcome is reported.
    m_cmdController = gameObject().AddComponent<CommandController>();
    if (auto* events = GameEventManager::singleton()) {
        m_selfDeathSub = events->selfDeathEvent().Subscribe(
            [this](float age, EDeathReason reason, int weapon) { OnSelfDeath(age, reason, weapon); });
        m_playerSubs += events->playerBornEvent().Subscribe([this](PlayerController* p) { OnPlayerBorn(p); });
    } else {
        engine::LogError("GameController found no GameEventManager: the self player's death does not end the session.");
    }
}

bool GameController::ChooseServer() {
    auto* servers = GameServerManager::singleton();
    auto& rejection = PlayerRejectionInfoManager::instance();
    if (servers && servers->privateServer) {
        auto& p = *servers->privateServer;
        if (!p.dynamic) {
            rejection.exceptionCode = -199;
            RecvLoginResponse(false, ERejectionReason::UnknownException);
            return false;
        }
        m_server = p.dynamic->status;
        m_onPrivateServer = true;
        m_privateLoginCode = p.stat1c.loginCode;
        m_privateLoginHash = p.dynamic->loginHash;
        auto* privates = PrivateServerManager::singleton();
        m_privateIsPowerUser = privates && privates->hasAnyValidNormalFriendServer();
    } else if (servers && servers->publicServer) {
        m_server = *servers->publicServer;
    }
    if (!m_server || !m_server->addr || m_server->addr->empty()) {
        m_server.reset();
        rejection.exceptionCode = -199;
        RecvLoginResponse(false, ERejectionReason::UnknownException);
        return false;
    }
    m_serverName = ServerNameOf(*m_server);
    return true;
}

std::string GameController::ServerNameOf(const GameServerInfo& server) {
    if (auto* descriptions = ServerExtraInfoManager::singleton())
        if (auto extra = descriptions->GetCachedExtraInfo(server.extraAddr, std::nullopt, false))
            if (auto name = extra->nameOverride.text(); name && !name->empty()) return *name;
    return server.DisplayName();
}

bool GameController::CheckTicket() {
    auto* servers = GameServerManager::singleton();
    const std::optional<std::string> eventId = m_server->TicketEventId();
    const int ticketKind = m_server->ticket();
    m_ticket.reset();
    if (eventId && !eventId->empty() && servers) m_ticket = servers->GetActiveEventTicket(eventId);
    if (ticketKind == int(GameServerInfo::ETicket::EventWithTicket) && !m_ticket) {
        RecvLoginResponse(false, ERejectionReason::MissingTicket);
        return false;
    }
    return true;
}

void GameController::BindWorld() {
    auto& eng = engine::Engine::Current();
    m_worldMap = engine::Ref<WorldMap>(eng.FindObjectOfType<WorldMap>(true));
    m_worldViewer = engine::Ref<WorldViewer>(eng.FindObjectOfType<WorldViewer>(true));
    if (m_cmdController) m_cmdController->SetWorldMap(m_worldMap.get());
    if (auto* viewer = m_worldViewer.get()) viewer->SetWorldMap(m_worldMap.get());
    InstallInteraction();
}

// A failed host-name lookup reports at once.
void GameController::Connect() {
    auto* io = gameObject().AddComponent<RemoteIOController>();
    io->SetConnectTimeout(GreetingTimeout());
    io->InitClient([this](bool ok, std::exception_ptr e,
                          std::shared_ptr<IRemoteIOHandle> h) { OnConnected(ok, e, std::move(h)); },
                   *m_server->addr, m_server->port);
}

void GameController::MakeHud() {
    auto& scenes = engine::Engine::Current().scenes();
    if (!scenes.HasTemplate("GameUICanvas")) RegisterHudTemplates();
    auto* canvas = scenes.Instantiate("GameUICanvas");
    m_hud = engine::Ref<GameUIController>(canvas ? canvas->GetComponent<GameUIController>() : nullptr);
    if (!m_hud) engine::LogError("GameController: the in-game interface could not be made.");
}

void GameController::WireHud() {
    m_hudSubs.Clear();
    engine::Ref<GameUIController> hud = m_hud;
    if (!hud) return;
    m_hudSubs += m_apocalypseEvent.Subscribe([hud] {
        if (auto* h = hud.get()) h->ApocalypseTriggered();
    });
    m_hudSubs += m_notificationEvent.Subscribe([hud](const std::string& m, const std::string& l, float a, float b) {
        if (auto* h = hud.get()) h->NotificationReceived(m, l, a, b);
    });
    m_hudSubs += m_curseTokenUpdateEvent.Subscribe([hud](int n) {
        if (auto* h = hud.get()) h->CurseTokenUpdate(n);
    });
    m_hudSubs += m_observedTargetChangedEvent.Subscribe([hud](int id) {
        if (auto* h = hud.get()) h->ObservedTargetChanged(id);
    });
    m_hudSubs += m_extraBenefitsChangedEvent.Subscribe([hud] {
        if (auto* h = hud.get()) h->ExtraBenefitsChanged();
    });
    m_hudSubs += m_locationSpeechUpdateEvent.Subscribe([hud](int x, int y, const std::string& text) {
        if (auto* h = hud.get()) h->LocationSpeechUpdated(x, y, text);
    });
    m_hudSubs += m_serverSoftShutdownEvent.Subscribe([hud](int s) {
        if (auto* h = hud.get()) h->ServerSoftShutdownReceived(s);
    });
    m_hudSubs += m_powerlessModeUpdateEvent.Subscribe([hud](bool on, int s) {
        if (auto* h = hud.get()) h->ServerPowerlessModeUpdated(on, s);
    });
}

void GameController::InitializeHud() {
    auto* h = m_hud.get();
    if (!h) return;
    // The pet panel's commands go out through the interaction layer (which encodes the speech).
    if (auto* pets = h->petCommandsController.get())
        pets->commandPet = [](ControlledObjectController* pet, int cmdId, const std::string& speech) {
            if (auto* interaction = InteractionManager::singleton()) interaction->CommandPet(pet, cmdId, speech);
        };
    // The clip picker, for a game that is played (the HUD initialises it).
    if (!m_tutorialMode && !m_observerMode && !h->customAnimPicker)
        h->customAnimPicker = InGameCustomAnimUIController::MakePanel(h->showAnimationListButton.get()
                                                                          ? &h->showAnimationListButton->gameObject()
                                                                          : &h->gameObject());
    h->Initialize(m_serverName, m_worldViewer.get(), m_tutorialMode, m_observerMode, false, m_onPrivateServer, this,
                  [this] { QuitSession(); });
}

GameUIController* GameController::hud() const { return m_hud.get(); }

void GameController::OnPlayerBorn(PlayerController* player) {
    if (!player) return;
    // Every avatar plays the clips the server starts on it.
    CustomAnimPlaybackWrapper::AttachTo(*player);
    // (What a player eats sounds at the player through the registry's own listener, added when it makes the
    // player.)
    engine::Ref<PlayerController> who(player);
    auto* players = PlayerManager::singleton();
    if (!players || players->selfPlayer() != player) return;
    if (!m_tutorialMode && !m_observerMode && m_lineageId != "none")
        LocalRecordsManager::instance().AddLifeKey(player->playerId(), m_serverId, m_lineageId);
    if (auto* viewer = m_worldViewer.get()) viewer->SetTrackTarget(&player->gameObject(), m_observerMode);
    if (players->isObserver()) {
        auto* interaction = InteractionManager::singleton();
        if (auto* highlight = interaction ? interaction->GetComponent<HighlightController>() : nullptr;
            highlight && player->personObject())
            highlight->MarkSingleHighlight(player->personObject(), 2);
        return;
    }
    m_playerSubs += player->foodChangeEvent.Subscribe([this](PlayerController* p, int delta, int foodId, int responsible) {
        OnSelfFoodChanged(p, delta, foodId, responsible);
    });
    StartRoutine(ConsumeExtraFood(who));
}

void GameController::OnSelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int responsibleId) {
    if (!player || responsibleId != -player->playerId() || foodDelta < 1) return;
    auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    auto it = std::find(items.begin(), items.end(), foodId);
    if (it == items.end()) return;
    *it = 0;
    m_extraBenefitsChangedEvent.Raise();
}

// Once the self player's food has fallen to 1 or less, one item of the extra food a second later, at most one
// per server frame; an item counts as eaten only when the server's food change confirms it.
engine::Routine GameController::ConsumeExtraFood(engine::Ref<PlayerController> self) {
    auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    if (items.empty()) co_return;
    m_extraBenefitsChangedEvent.Raise();
    auto anyLeft = [&items] { return std::any_of(items.begin(), items.end(), [](int id) { return id != 0; }); };
    PlayerController* p = nullptr;
    while (anyLeft()) {
        for (;;) {
            if (!(p = self.get())) co_return;
            const int before = p->foodStore();
            PlayerController* watched = p;
            auto changed = [&self, watched, before] { return self.get() != watched || watched->foodStore() != before; };
            co_await engine::Until(changed);
            if (!(p = self.get())) co_return;
            if (p->foodStore() < before && p->foodStore() <= 1) break;
        }
        co_await engine::Seconds(1.0);
        if (!(p = self.get())) co_return;
        auto item = std::find_if(items.begin(), items.end(), [](int id) { return id != 0; });
        if (p->foodStore() <= 1 && item != items.end() && p->age() >= 3.0f && m_cmdController) {
            m_cmdController->PlayerConsumeExtraBenefit(CultureManager::Format(std::string("cond-eat:{0}"), {"1"}), *item);
            const int32_t tick = FrameCounter::ticks();
            co_await engine::Until([tick] { return FrameCounter::ticks() > tick; });
            co_await engine::EndOfFrame();
        }
    }
}

WorldMap* GameController::worldMap() const { return m_worldMap.get(); }
WorldViewer* GameController::worldViewer() const { return m_worldViewer.get(); }

// ---- map records

void GameController::RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) {
    // The first map after the login's acceptance ends the way in.
    m_mapArrived = true;
    if (m_wayIn == WayIn::Accepted) m_greetingDeadline = 0;
    if (auto* map = m_worldMap.get()) map->Commit(std::move(update));
}

void GameController::RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) {
    if (auto* map = m_worldMap.get()) map->Commit(std::move(update));
}

void GameController::RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate> update) {
    if (auto* map = m_worldMap.get()) map->Commit(std::move(update));
}

// ---- companion creatures

ControlledObjectManager* GameController::creatures() const {
    auto* registry = ControlledObjectManager::singleton();
    if (!registry) engine::LogError("GameController: the scene has no ControlledObjectManager");
    return registry;
}

ControlledObjectController* GameController::FindCreature(int instanceId) const {
    return ControlledObjectManager::FindByInstanceId(instanceId);
}

void GameController::CompanionTest(ControlledObjectController& creature, int ownerId) {
    auto* players = PlayerManager::singleton();
    auto* self = players ? players->selfPlayer() : nullptr;
    if (self && self->playerId() == ownerId) self->SetCompanion(&creature);
}

void GameController::RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> update) {
    if (!update) return;
    for (auto& change : update->changes) {
        if (!change) continue;
        auto* creature = FindCreature(change->InstanceId);
        if (!creature) {
            auto* registry = creatures();
            if (!registry) return;
            creature = registry->CreateControlledObject(change->InstanceId, change->DisplayId, change->Name,
                                                        m_worldMap.get());
        }
        CompanionTest(*creature, change->OwnerId);
        creature->Commit(change);
    }
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> change) {
    auto* registry = creatures();
    if (!change || !registry) return;
    auto* creature =
        registry->CreateControlledObject(change->InstanceId, change->DisplayId, change->Name, m_worldMap.get());
    creature->Commit(change);
    CompanionTest(*creature, change->OwnerId);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Commit(change);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Commit(change);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> change) {
    auto* creature = change ? FindCreature(change->InstanceId) : nullptr;
    if (!creature) return;
    auto* players = PlayerManager::singleton();
    if (auto* self = players ? players->selfPlayer() : nullptr; self && self->companion() == creature)
        self->SetCompanion(nullptr);
    if (auto* registry = creatures()) registry->DestroyControlledObject(change->InstanceId);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectTransition> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectNamed> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> change) {
    if (auto* creature = change ? FindCreature(change->InstanceId) : nullptr) creature->Execute(*change);
}

// ---- connection

void GameController::OnConnected(bool accepted, std::exception_ptr error, std::shared_ptr<IRemoteIOHandle> handle) {
    if (accepted && handle) {
        handle->SetInputCB(m_parser->AsInputCB());
        handle->SetCloseCB([this](IRemoteIOHandle& h, std::exception_ptr e) { OnConnClosed(h, e); });
        m_connection = handle;
        if (m_cmdController) m_cmdController->SetIOHandle(handle);
        m_greetingDeadline = engine::Engine::Current().time().unscaledTime() + GreetingTimeout();
        m_wayIn = WayIn::Connecting;
        m_mapArrived = false;
        return;
    }
    auto& rejection = PlayerRejectionInfoManager::instance();
    try {
        if (error) std::rethrow_exception(error);
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed for an unknown cause (-200) to " + ServerAddress());
        RecvLoginResponse(false, ERejectionReason::UnknownException);
    } catch (const engine::SocketException& e) {
        rejection.exceptionCode = e.errorCode();
        engine::LogError("Connection failed: " + engine::SocketErrorWords(e.errorCode()) + " (" +
                         std::to_string(e.errorCode()) + ") to " + ServerAddress() + ": " + e.what());
        RecvLoginResponse(false, ERejectionReason::SocketException);
    } catch (const std::exception& e) {
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed (-200) to " + ServerAddress() + ": " + e.what());
        RecvLoginResponse(false, ERejectionReason::UnknownException);
    } catch (...) {
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed for an unknown cause (-200) to " + ServerAddress());
        RecvLoginResponse(false, ERejectionReason::UnknownException);
    }
}

float GameController::GreetingTimeout() const {
    const float seconds = engine::Engine::Current().prefs().GetFloat(kGreetingTimeoutKey, kDefaultGreetingTimeout);
    return seconds > 0 ? seconds : kDefaultGreetingTimeout;
}

std::string GameController::ServerAddress() const {
    if (!m_server || !m_server->addr) return "(no address)";
    return *m_server->addr + ":" + std::to_string(m_server->port);
}

void GameController::Update() {
    if (m_greetingDeadline <= 0 || m_ended) return;
    if (engine::Engine::Current().time().unscaledTime() < m_greetingDeadline) return;
    // A server that accepts the connection and then never greets, never answers the login or never sends a
    // map: ended as a connect that timed out.
    m_greetingDeadline = 0;
    const int code = engine::SocketError::TimedOut;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", GreetingTimeout());
    const char* missing = m_wayIn == WayIn::Connecting ? "No greeting"
                          : m_wayIn == WayIn::Greeted  ? "No answer to the login"
                                                       : "No map";
    engine::LogError(std::string(missing) + " from the game server " + ServerAddress() + " within " + seconds +
                     " s: " + engine::SocketErrorWords(code) + " (" + std::to_string(code) + ")");
    PlayerRejectionInfoManager::instance().exceptionCode = code;
    RecvLoginResponse(false, ERejectionReason::SocketException);
    if (m_connection) m_connection->CloseConnection();
}

void GameController::OnConnClosed(IRemoteIOHandle&, std::exception_ptr error) {
    if (m_cmdController) m_cmdController->SetIOHandle(nullptr);
    engine::LogWarning("Connection closed.");
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            engine::LogWarning("Exception caught for the close is: " + DemangledName(typeid(e)) + " " + e.what());
        } catch (...) {
            engine::LogWarning("Exception caught for the close is: unknown");
        }
    }
    m_connection.reset();
    if (m_wayIn == WayIn::Connecting && !m_ended && error) {
        // No life began: a server that breaks off before its greeting could not be joined (the user's own
        // quit stays a quit).
        m_greetingDeadline = 0;
        auto& rejection = PlayerRejectionInfoManager::instance();
        engine::LogError("The game server " + ServerAddress() + " closed the connection before its greeting.");
        try {
            std::rethrow_exception(error);
        } catch (const engine::SocketException& e) {
            rejection.exceptionCode = e.errorCode();
            EndInRejection(ERejectionReason::SocketException);
        } catch (...) {
            rejection.exceptionCode = -200;
            EndInRejection(ERejectionReason::UnknownException);
        }
        return;
    }
    SetSelfDeathInfoAndSwitchScene(-1, error ? EDeathReason::Disconnected : EDeathReason::ManuallyQuit, -1);
}

void GameController::QuitSession() {
    if (m_connection) m_connection->CloseConnection();
}

// ---- login

void GameController::RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int, int,
                                        int sequenceNumber, int) {
    m_serverId = serverId;
    m_lineageId = lineageId;
    // The deadline runs on until the first map: a server that greets and then says nothing still ends.
    if (m_wayIn == WayIn::Connecting) m_wayIn = WayIn::Greeted;
    if (m_ended || !m_cmdController) return;
    auto* account = AccountManager::singleton();
    if (!account || !account->userPwd() || account->userPwd()->empty()) {
        // Without the account password the login could not be signed: nothing is sent.
        engine::LogError("The account has no password: the login is not sent.");
        if (m_connection) m_connection->CloseConnection();
        EndInRejection(ERejectionReason::VerificationFailure);
        return;
    }
    m_cmdController->Login(sequenceNumber, m_tutorialMode, m_ticket, m_observerMode, m_observerTarget,
                           m_privateLoginCode, m_privateLoginHash, m_privateIsPowerUser, m_hasAnyValidPrivateServer,
                           *this);
}

void GameController::RecvLoginResponse(bool accepted, ERejectionReason reason) {
    if (accepted) {
        engine::LogInfo("Accepted");
        m_wayIn = WayIn::Accepted;
        if (m_mapArrived) m_greetingDeadline = 0;
        return;
    }
    EndInRejection(reason);
}

void GameController::EndInRejection(ERejectionReason reason) {
    if (m_ended) return;
    m_ended = true;
    auto& rejection = PlayerRejectionInfoManager::instance();
    rejection.rejectionReason = reason;
    rejection.observerMode = m_observerMode;
    engine::Engine::Current().scenes().LoadScene("rejected");
}

// ---- end

void GameController::SetSelfDeathInfoAndSwitchScene(float ageOverride, EDeathReason reason, int weaponId) {
    if (m_ended) return;
    m_ended = true;
    auto& eng = engine::Engine::Current();
    float age = ageOverride;
    if (age < 0) {
        // Without an age from the server, the self player's own (it is still registered while its death applies).
        auto* players = PlayerManager::singleton();
        PlayerController* self = players ? players->selfPlayer() : nullptr;
        age = self ? self->age() : 0;
    }
    auto& death = PlayerDeathInfoManager::instance();
    death.deathAge = age;
    death.deathReason = reason;
    death.sessionTime = float(eng.time().unscaledTime() - m_startTime);
    death.tutorialMode = m_tutorialMode;
    death.observerMode = m_observerMode;
    if (reason == EDeathReason::Succumbed || reason == EDeathReason::Killed) {
        death.killerRawDescription.reset();
        if (auto* objects = ObjectManager::singleton()) {
            weaponId = objects->GetOriginalObjectId(weaponId);
            if (const ObjectRawData* raw = weaponId >= 0 ? objects->GetPrototypeRawData(weaponId) : nullptr)
                death.killerRawDescription = raw->description;
        }
    }
    if (reason != EDeathReason::Disconnected && reason != EDeathReason::ManuallyQuit)
        GlobalSettingsManager::instance().extraPlayBenefitItems.clear();
    if (auto* events = GameEventManager::singleton()) events->sessionTerminationEvent().Raise(age, reason, weaponId);
    eng.scenes().LoadScene("death");
}

void GameController::OnSelfDeath(float age, EDeathReason reason, int weaponId) {
    if (reason == EDeathReason::Unknown && m_apocalypseTriggered) reason = EDeathReason::Apocalypse;
    auto* players = PlayerManager::singleton();
    if (reason == EDeathReason::Apocalypse || !players || !players->isObserver()) {
        SetSelfDeathInfoAndSwitchScene(age, reason, weaponId);
        return;
    }
    // An observer whose watched player died asks for another one.
    if (auto* watched = players->selfPlayer(); watched && m_cmdController)
        m_cmdController->SwitchTarget(watched->playerId(), -1, watched->GetGridPos(false));
}

void GameController::RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) {
    if (!m_observerMode) return;
    if (success) {
        if (auto* players = PlayerManager::singleton()) players->Reset();
        if (auto* viewer = m_worldViewer.get()) viewer->SetTrackTarget(nullptr, true);
        if (auto* map = m_worldMap.get()) map->Reset();
        m_observedTargetChangedEvent.Raise(newPlayerId);
        return;
    }
    if (newPlayerId == -1)
        SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::NobodyAvailable, -1);
    else if (oldPlayerId == -1)
        SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::TargetUnavailable, -1);
}

// ---- the interaction layer

void GameController::InstallInteraction() {
    auto& eng = engine::Engine::Current();
    auto* interaction = eng.FindObjectOfType<InteractionManager>(true);
    if (!interaction) {
        engine::LogError("GameController: the scene has no InteractionManager");
        return;
    }
    auto& holder = interaction->gameObject();
    if (!holder.GetComponent<InputController>()) holder.AddComponent<InputController>();
    auto* highlight = holder.AddComponent<HighlightController>();
    if (auto* viewer = m_worldViewer.get()) {
        highlight->SetViewer(viewer);
        interaction->SetViewer(viewer);
    }
    interaction->SetHighlightContoller(highlight);
    // An observer's handler commands nothing: its taps only find what the interface shows.
    if (m_observerMode) {
        interaction->SetGestureHandler(holder.AddComponent<ObserverGestureController>());
    } else {
        auto* gestures = holder.AddComponent<GestureController>();
        gestures->SetWorldMap(m_worldMap.get());
        interaction->SetGestureHandler(gestures);
    }
    AnalyticsUtils::OnGameStarted(m_observerMode ? "observer" : "normal play");
    if (m_cmdController) interaction->SetCommandHandler(m_cmdController);
}


void GameController::RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) {
    auto bytes = engine::Base64Decode(data64);
    if (!bytes) return;
    if (auto* store = IAnimationClipStore::current())
        store->SetCompressedAnimationData(animGuid, compress != 0, *bytes, false);
}

// ---- updates that take effect at once or go through the session's own stream

void GameController::RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> update) {
    if (!update) return;
    if (auto* scores = LifeScoreManager::singleton())
        scores->SetLifeScore(update->accumulatedScore);
    else
        engine::LogError("GameController found no LifeScoreManager: the life score update is dropped.");
}

void GameController::RecvServerForceShutdown() { SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::ServerShutdown, -1); }

void GameController::RecvServerSoftShutdown(int seconds) { m_serverSoftShutdownEvent.Raise(seconds); }

void GameController::RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) { Commit(std::move(update)); }
void GameController::RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) { Commit(std::move(update)); }
void GameController::RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) { Commit(std::move(update)); }
void GameController::RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) {
    Commit(std::move(update));
}

void GameController::RecvNotification(const std::string& message, const std::string& language, float minShowSeconds,
                                      float maxShowSeconds, bool isPrivate) {
    if (isPrivate) {
        // Private notices are for a playing self player only.
        auto* players = PlayerManager::singleton();
        if (!players || !players->selfPlayer() || players->isObserver()) return;
    }
    m_notificationEvent.Raise(message, language, minShowSeconds, maxShowSeconds);
}

void GameController::RecvCurseTokenUpdate(int numTokens) { m_curseTokenUpdateEvent.Raise(numTokens); }

void GameController::RecvFrameComplete() { FrameCounter::Tick(); }

void GameController::RecvPowerlessUpdate(bool on, int seconds) { m_powerlessModeUpdateEvent.Raise(on, seconds); }

// Each session record calls the session's overload for its own type.
void ApocalypseUpdate::Execute(GameController& target) { target.Execute(*this); }
void MonumentCallUpdate::Execute(GameController& target) { target.Execute(*this); }
void GraveMoveUpdate::Execute(GameController& target) { target.Execute(*this); }
void LocationSpeechUpdate::Execute(GameController& target) { target.Execute(*this); }

void GameController::Execute(ApocalypseUpdate&) {
    m_apocalypseTriggered = true;
    m_apocalypseEvent.Raise();
}
// Monuments, grave moves and located speech act on the world view and the HUD, which come with them.
void GameController::Execute(MonumentCallUpdate& update) {
    auto* players = PlayerManager::singleton();
    if (!players || !players->selfPlayer()) return;
    const engine::Vec2Int a = Anchor();
    players->SetAncientHomeMarkerForSelf(update.posX - a.x, update.posY - a.y, update.monumentId);
}

void GameController::Execute(GraveMoveUpdate& update) {
    auto* players = PlayerManager::singleton();
    if (!players) return;
    const engine::Vec2Int a = Anchor();
    players->MoveGraveInfo(update.srcPosX - a.x, update.srcPosY - a.y, update.dstPosX - a.x, update.dstPosY - a.y);
}

void GameController::Execute(LocationSpeechUpdate& update) {
    std::string text = update.text;
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    if (auto decoded = engine::Base64Decode(text); decoded && engine::IsValidUtf8(*decoded)) text = *decoded;
    const engine::Vec2Int a = Anchor();
    m_locationSpeechUpdateEvent.Raise(update.posX - a.x, update.posY - a.y, text);
}

// ---- player records

engine::Vec2Int GameController::Anchor() const {
    auto* map = m_worldMap.get();
    return map ? map->anchor() : engine::Vec2Int{};
}

void GameController::CommitToPlayer(int playerId, std::shared_ptr<DeferrableChange<PlayerController>> update) {
    auto* players = PlayerManager::singleton();
    IPlayerObject* p = players ? players->FindIPlayer(playerId) : nullptr;
    if (p) p->Commit(std::move(update));
}

void GameController::CommitToSelf(std::shared_ptr<DeferrableChange<PlayerController>> update) {
    auto* players = PlayerManager::singleton();
    if (PlayerController* self = players ? players->selfPlayer() : nullptr) self->Commit(std::move(update));
}

void GameController::RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) {
    auto* players = PlayerManager::singleton();
    if (!players || !update) return;
    PlayerController* p = players->GetRealPlayer(playerId);
    if (!p) {
        const engine::Vec2Int a = Anchor();
        const engine::Vec2Int dest = GridCell(update->destX, update->destY, a);
        if (players->IsFarFromSelf(dest)) {
            players->GetOrCreatePlaceholder(playerId, m_worldMap.get())->Commit(update);
            return;
        }
        p = players->CreatePlayer(playerId, update->displayId, m_worldMap.get());
        p->gameObject().SetPosition({float(dest.x), float(dest.y), 0});
        if (ObjectController* person = p->ownObject()) person->SetCurrentAge(update->age);
    }
    if ((!p->isSelfPlayer() || players->isObserver()) && p->speed() > 0 && !update->forced)
        p->TryTruncatePathToServerDest(update->destX, update->destY);
    p->Commit(std::move(update));
}

void GameController::RecvPlayerDeathUpdate(int id, std::shared_ptr<PlayerDeathUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerDyingUpdate(int id, std::shared_ptr<PlayerDyingUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerMoveUpdate(int id, std::shared_ptr<PlayerMoveUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerSpeechUpdate(int id, std::shared_ptr<PlayerSpeechUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> u) { CommitToSelf(std::move(u)); }
void GameController::RecvPlayerLineageUpdate(int id, std::shared_ptr<PlayerLineageUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerNameUpdate(int id, std::shared_ptr<PlayerNameUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerAnimationUpdate(int id, std::shared_ptr<PlayerAnimationUpdate> u) {
    CommitToPlayer(id, std::move(u));
}
void GameController::RecvGraveCreated(int id, std::shared_ptr<GraveCreationUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvCurseLevelUpdate(int id, std::shared_ptr<PlayerCurseLevelUpdate> u) { CommitToPlayer(id, std::move(u)); }
void GameController::RecvPlayerOutOfRangeUpdate(int id, std::shared_ptr<PlayerOutOfRangeUpdate> u) {
    CommitToPlayer(id, std::move(u));
}
void GameController::RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> u) { CommitToSelf(std::move(u)); }
void GameController::RecvPlayerEmotionUpdate(int id, std::shared_ptr<PlayerEmotionUpdate> u) { CommitToPlayer(id, std::move(u)); }

void GameController::RecvFamilyLanguage(const std::string& familyLanguage) {
    if (auto* players = PlayerManager::singleton()) players->SetSelfFamilyLanguage(familyLanguage);
}

void GameController::RecvHomeMarker(int x, int y, bool type, bool remove) {
    auto* players = PlayerManager::singleton();
    if (!players) return;
    const engine::Vec2Int a = Anchor();
    if (remove) players->RemoveHomeMarkerPosition(x - a.x, y - a.y);
    else players->SetHomeMarkerPosition(x - a.x, y - a.y, type ? 1 : 0);
}

// ---- perks

bool GameController::IsAccessible(int featureId) const {
    return std::find(m_features.begin(), m_features.end(), featureId) != m_features.end();
}

bool GameController::legalTime() const {
    auto* perks = FeatureManager::singleton();
    return perks ? perks->legalTime() : true;
}

}  // namespace game
