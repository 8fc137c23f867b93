/*
 * Runs one online session from the choice of server to the scene that follows the game. Start sets
 * up the parser, HUD, server choice, ticket and world before it connects. The server's answers
 * then move m_wayIn from Connecting through Greeted to Accepted, while Update watches one deadline
 * that holds until both the acceptance and a map chunk are in. Failures to join end in
 * EndInRejection, deaths and later closes in SetSelfDeathInfoAndSwitchScene; both check and set
 * m_ended, so only the first end changes the scene.
 */
#include "session/SessionLife.h"

#include <algorithm>
#include <cstdio>

#include "core/CultureManager.h"
#include "core/FrameCounter.h"
#include "core/GameEventManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/TypeName.h"
#include "core/services/AccountManager.h"
#include "core/publisher/AnalyticsUtils.h"
#include "core/services/LocalRecordsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/InGameCustomAnimUIController.h"
#include "engine/net/Socket.h"
#include "lobby/GameServerManager.h"
#include "lobby/ServerExtraInfoManager.h"
#include "net/CommandController.h"
#include "net/IRemoteIOHandle.h"
#include "net/RemoteIOController.h"
#include "net/ServerMessageParser.h"
#include "core/perks/FeatureManager.h"
#include "players/GestureController.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/ObserverGestureController.h"
#include "players/PlayerController.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"
#include "players/hud/PetCommandsUIController.h"
#include "privateservers/PrivateServerManager.h"
#include "session/MapRecordRouter.h"
#include "session/NoticeRouter.h"
#include "world/ControlledObjectController.h"
#include "world/HighlightController.h"
#include "world/ObjectManager.h"
#include "world/ObjectRawData.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

// How a connection closed by the server is logged: its failure's class and text, made with the program.
const std::string kShutdownText = DemangledName(typeid(RemoteShutdownException)) + " " + RemoteShutdownException().what();

}  // namespace

SessionLife::SessionLife(engine::Component& owner, IServerMessageProcessor& processor, MapRecordRouter& map,
                         NoticeRouter& notices)
    : m_owner(owner), m_processor(processor), m_map(map), m_notices(notices) {}

// Defined here, where ServerMessageParser is a complete type, as destroying the owned parser
// requires.
SessionLife::~SessionLife() = default;

// ---- start

void SessionLife::Start() {
    // The parser first (the HUD comes with the in-game interface).
    m_parser = std::make_unique<ServerMessageParser>(m_processor);
    MakeHud();
    ResetSessionState();
    PrepareSession();
    // Either check reports its own rejection before it returns false, so nothing more is needed
    // here: the world stays unbound and no connection is opened.
    if (!ChooseServer() || !CheckTicket()) return;
    // World and HUD are in place before Connect, because server records can reach them as soon as
    // the connection has its input callback.
    BindWorld();
    InitializeHud();
    Connect();
}

void SessionLife::Destroy() {
    // The clips received during the game leave with it.
    if (auto* clips = CustomAnimManager::singleton()) clips->PurgeTemporaryAnimations();
    // The sender lets go of the handle before the session drops its own reference, so no command
    // goes out through a connection that the session has given up.
    if (m_cmdController) m_cmdController->SetIOHandle(nullptr);
    m_connection.reset();
    GlobalSettingsManager::instance().useCamSizeOverride = false;
    // The interaction layer outlives the session in the scene: it keeps no handle to the session's command
    // sender, gesture handler or highlight (a press after the end would reach a sender that is gone).
    if (auto* interaction = InteractionManager::singleton()) {
        // Each part is taken out only while it is still this session's own, so that handlers
        // installed by somebody else in the meantime stay in place.
        if (m_cmdController && interaction->commandHandler() == m_cmdController) interaction->SetCommandHandler(nullptr);
        if (m_gestures && interaction->gestureHandler() == m_gestures) interaction->SetGestureHandler(nullptr);
        if (interaction->highlightController() == m_highlight.get()) interaction->SetHighlightContoller(nullptr);
    }
    m_gestures = nullptr;
    m_highlight.reset();
    m_cmdController = nullptr;
}

void SessionLife::ResetSessionState() {
    FrameCounter::Reset();
    if (auto* events = GameEventManager::singleton()) events->StartInstance(EGameType::OnlineGame);
    // Unscaled time, as in the end of the session: the reported session time does not depend on
    // the game's time scale.
    m_startTime = engine::Engine::Current().time().unscaledTime();
    m_notices.Reset();
    m_privateLoginCode.clear();
    m_privateLoginHash.clear();
    m_privateIsPowerUser = false;
    auto* privates = PrivateServerManager::singleton();
    m_hasAnyValidPrivateServer = privates && privates->hasAnyValidPrivateServer();
    auto* perks = FeatureManager::singleton();
    // A copy for the whole session: IsAccessible answers from this list, so features that change
    // later in the manager do not show until the next reset.
    m_features = perks ? perks->features() : std::vector<int>{};
}

void SessionLife::PrepareSession() {
    GlobalSettingsManager::instance().useCamSizeOverride = false;
    auto* servers = GameServerManager::singleton();
    // Without a lobby manager the session counts as a played one, with -1 as the observe target.
    m_observerMode = servers && servers->isObserverMode;
    m_observerTarget = servers ? servers->observeTargetId : -1;
    if (auto* players = PlayerManager::singleton())
        // Banishment votes are always possible in play; an observer may vote only where the lobby allows it.
        players->InitSession(m_observerMode, !m_observerMode || (servers && servers->enableObserverBanish));
    else
        engine::LogError("GameController found no PlayerManager: the session's player mode is not set.");
    // The command sender exists before any connect outcome is reported.
    m_cmdController = m_owner.gameObject().AddComponent<CommandController>();
    if (auto* events = GameEventManager::singleton()) {
        // Both callbacks capture this session, so the subscriptions are held in its members. Birth
        // events come for every player; OnPlayerBorn sorts out the self player.
        m_selfDeathSub = events->selfDeathEvent().Subscribe(
            [this](float age, EDeathReason reason, int weapon) { OnSelfDeath(age, reason, weapon); });
        m_playerSubs += events->playerBornEvent().Subscribe([this](PlayerController* p) { OnPlayerBorn(p); });
    } else {
        engine::LogError("GameController found no GameEventManager: the self player's death does not end the session.");
    }
}

// Fills in m_server and its name, and for a private server the login code and hash too. A private
// choice wins over a public one. On failure it sets the exception code first and then rejects, so
// that the code is there when the rejection scene is loaded.
bool SessionLife::ChooseServer() {
    auto* servers = GameServerManager::singleton();
    auto& rejection = PlayerRejectionInfoManager::instance();
    if (servers && servers->privateServer) {
        auto& p = *servers->privateServer;
        // The address and the login hash both come from the dynamic part, so a private server
        // without it cannot be joined.
        if (!p.dynamic) {
            rejection.exceptionCode = -199;
            OnLoginResponse(false, ERejectionReason::UnknownException);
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
    // No choice at all ends here too, just like a server without an address. Past this point the
    // address is present and not empty, which Connect relies on when it dereferences it.
    if (!m_server || !m_server->addr || m_server->addr->empty()) {
        m_server.reset();
        rejection.exceptionCode = -199;
        OnLoginResponse(false, ERejectionReason::UnknownException);
        return false;
    }
    m_serverName = ServerNameOf(*m_server);
    return true;
}

// A cached, non-empty name override comes first; without cached information, or with an empty
// override, the server's own display name is used.
std::string SessionLife::ServerNameOf(const GameServerInfo& server) {
    if (auto* descriptions = ServerExtraInfoManager::singleton())
        if (auto extra = descriptions->GetCachedExtraInfo(server.extraAddr, std::nullopt, false))
            if (auto name = extra->nameOverride.text(); name && !name->empty()) return *name;
    return server.DisplayName();
}

bool SessionLife::CheckTicket() {
    auto* servers = GameServerManager::singleton();
    const std::optional<std::string> eventId = m_server->TicketEventId();
    const int ticketKind = m_server->ticket();
    m_ticket.reset();
    // The ticket is looked up for any server that names an event, but only the kind that demands
    // one is refused without it. Other kinds go on to the login with m_ticket empty.
    if (eventId && !eventId->empty() && servers) m_ticket = servers->GetActiveEventTicket(eventId);
    if (ticketKind == int(GameServerInfo::ETicket::EventWithTicket) && !m_ticket) {
        OnLoginResponse(false, ERejectionReason::MissingTicket);
        return false;
    }
    return true;
}

namespace {

// The scene's world parts and its interaction layer sit on its root objects (the scene makes them there): looked
// for there before the walk of every component (which would pass every pooled object too).
template <typename T>
T* FindWorldPart() {
    auto& eng = engine::Engine::Current();
    if (auto* scene = eng.scenes().activeScene())
        for (const auto& root : scene->roots())
            if (auto* t = root->GetComponent<T>()) return t;
    // Reached only when no root object carries the part, or when there is no active scene.
    return eng.FindObjectOfType<T>(true);
}

}  // namespace

void SessionLife::BindWorld() {
    // The map is bound first, because the command sender, the viewer and later the gesture handler
    // all take it from m_map.
    m_map.Bind(FindWorldPart<WorldMap>());
    m_worldViewer = engine::Ref<WorldViewer>(FindWorldPart<WorldViewer>());
    if (m_cmdController) m_cmdController->SetWorldMap(m_map.map());
    if (auto* viewer = m_worldViewer.get()) viewer->SetWorldMap(m_map.map());
    InstallInteraction();
}

// A failed host-name lookup reports at once.
void SessionLife::Connect() {
    auto* io = m_owner.gameObject().AddComponent<RemoteIOController>();
    // Read once and kept, so that the connect timeout, the deadline after it and the text of the
    // timeout error all use the same value.
    m_greetingTimeout = GreetingTimeout();
    io->SetConnectTimeout(m_greetingTimeout);
    io->InitClient([this](bool ok, std::exception_ptr e,
                          std::shared_ptr<IRemoteIOHandle> h) { OnConnected(ok, e, std::move(h)); },
                   *m_server->addr, m_server->port);
}

// A HUD that an earlier session in this scene left reset (idle) is taken over; else one is made.
void SessionLife::MakeHud() {
    auto& scenes = engine::Engine::Current().scenes();
    if (auto* scene = scenes.activeScene())
        for (const auto& root : scene->roots())
            if (auto* hud = root->GetComponent<GameUIController>(); hud && hud->idle()) {
                m_hud = engine::Ref<GameUIController>(hud);
                return;
            }
    // Registered only when the scene has no template of that name, so one that is already there is
    // used as it is.
    if (!scenes.HasTemplate("GameUICanvas")) RegisterHudTemplates();
    auto* canvas = scenes.Instantiate("GameUICanvas");
    m_hud = engine::Ref<GameUIController>(canvas ? canvas->GetComponent<GameUIController>() : nullptr);
    if (!m_hud) engine::LogError("GameController: the in-game interface could not be made.");
}

void SessionLife::InitializeHud() {
    auto* h = m_hud.get();
    // A HUD that could not be made has been logged by MakeHud; the session goes on without it.
    if (!h) return;
    // The pet panel's commands go out through the interaction layer (which encodes the speech).
    if (auto* pets = h->companion().petCommandsController.get())
        pets->commandPet = [](ControlledObjectController* pet, int cmdId, const std::string& speech) {
            if (auto* interaction = InteractionManager::singleton()) interaction->CommandPet(pet, cmdId, speech);
        };
    // The clip picker, for a game that is played (the HUD initialises it).
    if (!m_tutorialMode && !m_observerMode && !h->clipButton().customAnimPicker)
        h->clipButton().customAnimPicker = InGameCustomAnimUIController::MakePanel(h->clipButton().showAnimationListButton.get()
                                                                          ? &h->clipButton().showAnimationListButton->gameObject()
                                                                          : &h->gameObject());
    // The quit callback only closes the connection; the session itself ends when OnConnClosed is
    // told of the close.
    h->Initialize(m_serverName, m_worldViewer.get(), m_tutorialMode, m_observerMode, false, m_onPrivateServer, this,
                  [this] { QuitSession(); });
}

void SessionLife::OnPlayerBorn(PlayerController* player) {
    if (!player) return;
    // Every avatar plays the clips the server starts on it.
    CustomAnimPlaybackWrapper::AttachTo(*player);
    // (What a player eats sounds at the player through the registry's own listener, added when it makes the
    // player.)
    engine::Ref<PlayerController> who(player);
    auto* players = PlayerManager::singleton();
    // From here on only the self player matters. The registry must already name it as such when
    // the birth event is raised, or its camera and food handling are skipped.
    if (!players || players->selfPlayer() != player) return;
    // The server and lineage ids come with the greeting, which precedes the login. A lineage of
    // "none" leaves no life key, and neither do the tutorial and observing.
    if (!m_tutorialMode && !m_observerMode && m_lineageId != "none")
        LocalRecordsManager::instance().AddLifeKey(player->playerId(), m_serverId, m_lineageId);
    if (auto* viewer = m_worldViewer.get()) viewer->SetTrackTarget(&player->gameObject(), m_observerMode);
    // An observer gets the highlight on the watched player and none of the food handling below,
    // since it does not play that life.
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
    // The routine gets a reference that can be tested, not a bare pointer, because the player may
    // be gone by the time a wait ends.
    m_owner.StartRoutine(ConsumeExtraFood(who));
}

void SessionLife::OnSelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int responsibleId) {
    // The server marks extra food with the negated id of the eater: for player 42 only a gain of
    // at least 1 with responsible id -42 counts. The first slot with that food is then set to 0,
    // so a list of 30, 30 becomes 0, 30. Slots are zeroed, not erased, and the list keeps its
    // length.
    if (!player || responsibleId != -player->playerId() || foodDelta < 1) return;
    auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    auto it = std::find(items.begin(), items.end(), foodId);
    if (it == items.end()) return;
    *it = 0;
    m_notices.ExtraBenefitsChanged();
}

// Once the self player's food has fallen to 1 or less, one item of the extra food a second later, at most one
// per server frame; an item counts as eaten only when the server's food change confirms it.
engine::Routine SessionLife::ConsumeExtraFood(engine::Ref<PlayerController> self) {
    // This is the shared list itself, not a copy: OnSelfFoodChanged zeroes the eaten items in it,
    // and the loop ends once no slot is left that is not 0.
    auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    if (items.empty()) co_return;
    m_notices.ExtraBenefitsChanged();
    auto anyLeft = [&items] { return std::any_of(items.begin(), items.end(), [](int id) { return id != 0; }); };
    PlayerController* p = nullptr;
    while (anyLeft()) {
        for (;;) {
            if (!(p = self.get())) co_return;
            const int before = p->foodStore();
            PlayerController* watched = p;
            // The identity test comes first, so the food of a player that is gone is not read. A
            // vanished player also ends the wait, and the check after it ends the routine.
            auto changed = [&self, watched, before] { return self.get() != watched || watched->foodStore() != before; };
            co_await engine::Until(changed);
            if (!(p = self.get())) co_return;
            // Only a fall that reaches 1 or less goes on. From 3 to 2 the loop waits again, from 2
            // to 1 it breaks, and from 0 to 1 is a gain and waits again.
            if (p->foodStore() < before && p->foodStore() <= 1) break;
        }
        co_await engine::Seconds(1.0);
        if (!(p = self.get())) co_return;
        // Looked up after the pause, because the list may have changed or been emptied during that
        // second.
        auto item = std::find_if(items.begin(), items.end(), [](int id) { return id != 0; });
        // The food is tested again as well: if the player has eaten meanwhile, nothing is sent and
        // the next fall is awaited. An item that was sent but not confirmed keeps its id, so it
        // can be offered again later.
        if (p->foodStore() <= 1 && item != items.end() && p->age() >= 3.0f && m_cmdController) {
            m_cmdController->PlayerConsumeExtraBenefit(CultureManager::Format(std::string("cond-eat:{0}"), {"1"}), *item);
            const int32_t tick = FrameCounter::ticks();
            // Holds the routine until the server's frame count has moved on, which is what limits
            // it to one item per server frame.
            co_await engine::Until([tick] { return FrameCounter::ticks() > tick; });
            co_await engine::EndOfFrame();
        }
    }
}

// ---- connection

void SessionLife::OnConnected(bool accepted, std::exception_ptr error, std::shared_ptr<IRemoteIOHandle> handle) {
    // An acceptance without a handle is of no use and is handled below as a failure.
    if (accepted && handle) {
        handle->SetInputCB(m_parser->AsInputCB());
        handle->SetCloseCB([this](IRemoteIOHandle& h, std::exception_ptr e) { OnConnClosed(h, e); });
        m_connection = handle;
        if (m_cmdController) m_cmdController->SetIOHandle(handle);
        // The time runs from the moment of connection, not from the start of the attempt. With a
        // timeout of 10 s, a connection made at time 4 has until 14 for greeting, login answer and
        // map together; no single step restarts it.
        m_greetingDeadline = engine::Engine::Current().time().unscaledTime() + m_greetingTimeout;
        m_wayIn = WayIn::Connecting;
        m_mapArrived = false;
        return;
    }
    auto& rejection = PlayerRejectionInfoManager::instance();
    // Rethrown only to sort the failure by its type. A socket failure keeps its own error code for
    // the rejection; no error, or one of another type, is recorded as -200.
    try {
        if (error) std::rethrow_exception(error);
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed for an unknown cause (-200) to " + ServerAddress());
        OnLoginResponse(false, ERejectionReason::UnknownException);
    } catch (const engine::SocketException& e) {
        rejection.exceptionCode = e.errorCode();
        engine::LogError("Connection failed: " + engine::SocketErrorWords(e.errorCode()) + " (" +
                         std::to_string(e.errorCode()) + ") to " + ServerAddress() + ": " + e.what());
        OnLoginResponse(false, ERejectionReason::SocketException);
    } catch (const std::exception& e) {
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed (-200) to " + ServerAddress() + ": " + e.what());
        OnLoginResponse(false, ERejectionReason::UnknownException);
    } catch (...) {
        rejection.exceptionCode = -200;
        engine::LogError("Connection failed for an unknown cause (-200) to " + ServerAddress());
        OnLoginResponse(false, ERejectionReason::UnknownException);
    }
}

float SessionLife::GreetingTimeout() const {
    const float seconds = engine::Engine::Current().prefs().GetFloat(kGreetingTimeoutKey, kDefaultGreetingTimeout);
    // Zero, a negative preference or one that is not a number falls back to the default; 2.5 is
    // taken as it is. The deadline therefore lies after the moment of connection.
    return seconds > 0 ? seconds : kDefaultGreetingTimeout;
}

std::string SessionLife::ServerAddress() const {
    if (!m_server || !m_server->addr) return "(no address)";
    return *m_server->addr + ":" + std::to_string(m_server->port);
}

void SessionLife::Update() {
    // Zero means that no deadline is running: before the connection, after acceptance and map are
    // both in, or once it has fired.
    if (m_greetingDeadline <= 0 || m_ended) return;
    if (engine::Engine::Current().time().unscaledTime() < m_greetingDeadline) return;
    // A server that accepts the connection and then never greets, never answers the login or never sends a
    // map: ended as a connect that timed out.
    m_greetingDeadline = 0;
    const int code = engine::SocketError::TimedOut;
    char seconds[32];
    // The %g format leaves out needless zeros: 10 s is logged as 10 and two and a half seconds as
    // 2.5.
    std::snprintf(seconds, sizeof seconds, "%g", m_greetingTimeout);
    // m_wayIn tells how far the login got. If it is already Accepted, the deadline can only still
    // be running because no map chunk has come.
    const char* missing = m_wayIn == WayIn::Connecting ? "No greeting"
                          : m_wayIn == WayIn::Greeted  ? "No answer to the login"
                                                       : "No map";
    engine::LogError(std::string(missing) + " from the game server " + ServerAddress() + " within " + seconds +
                     " s: " + engine::SocketErrorWords(code) + " (" + std::to_string(code) + ")");
    PlayerRejectionInfoManager::instance().exceptionCode = code;
    OnLoginResponse(false, ERejectionReason::SocketException);
    // Closed only after the rejection is recorded: OnConnClosed then finds m_ended set and cannot
    // turn the timeout into a quit or a disconnect.
    if (m_connection) m_connection->CloseConnection();
}

void SessionLife::OnConnClosed(IRemoteIOHandle&, std::exception_ptr error) {
    // The sender loses its handle before the cause is looked at, so whatever the end sets off
    // cannot send on the closed connection.
    if (m_cmdController) m_cmdController->SetIOHandle(nullptr);
    engine::LogWarning("Connection closed.");
    if (error == RemoteShutdown()) {
        // The server's close, the normal end: told by its one shared failure, without a rethrow.
        engine::LogWarning("Exception caught for the close is: " + kShutdownText);
    } else if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            engine::LogWarning("Exception caught for the close is: " + DemangledName(typeid(e)) + " " + e.what());
        } catch (...) {
            engine::LogWarning("Exception caught for the close is: unknown");
        }
    }
    m_connection.reset();
    // An error before acceptance is a failed join and leads to the rejection scene. After
    // acceptance, or without an error, the close falls through to the death scene.
    if (m_wayIn != WayIn::Accepted && !m_ended && error) {
        // No life began: a server that breaks off before it has accepted the login could not be joined (the
        // user's own quit stays a quit).
        m_greetingDeadline = 0;
        auto& rejection = PlayerRejectionInfoManager::instance();
        engine::LogError("The game server " + ServerAddress() + " closed the connection " +
                         (m_wayIn == WayIn::Connecting ? "before its greeting." : "before accepting the login."));
        // The server's own close carries no socket code, so it is recorded as -200. It is
        // recognised by being the same exception object, as above.
        if (error == RemoteShutdown()) {
            rejection.exceptionCode = -200;
            EndInRejection(ERejectionReason::UnknownException);
            return;
        }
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
    // The age of -1 asks for the self player's own age. An error here means that the connection
    // was lost; without one the close counts as the user's quit.
    SetSelfDeathInfoAndSwitchScene(-1, error ? EDeathReason::Disconnected : EDeathReason::ManuallyQuit, -1);
}

void SessionLife::QuitSession() {
    // Ends nothing by itself: OnConnClosed does that, as a manual quit when it comes without an
    // error.
    if (m_connection) m_connection->CloseConnection();
}

// ---- login

void SessionLife::OnSequenceNumber(const std::string& serverId, const std::string& lineageId, int sequenceNumber) {
    m_serverId = serverId;
    m_lineageId = lineageId;
    // The deadline runs on until the first map: a server that greets and then says nothing still ends.
    if (m_wayIn == WayIn::Connecting) m_wayIn = WayIn::Greeted;
    // A greeting that arrives after the session has ended is not answered with a login.
    if (m_ended || !m_cmdController) return;
    auto* account = AccountManager::singleton();
    if (!account || !account->userPwd() || account->userPwd()->empty()) {
        // Without the account password the login could not be signed: nothing is sent.
        engine::LogError("The account has no password: the login is not sent.");
        if (m_connection) m_connection->CloseConnection();
        EndInRejection(ERejectionReason::VerificationFailure);
        return;
    }
    // These values were all settled before connecting: the ticket by CheckTicket, the observer
    // fields by PrepareSession, the private code and hash by ChooseServer. On a public server the
    // last two are still empty from ResetSessionState.
    m_cmdController->Login(sequenceNumber, m_tutorialMode, m_ticket, m_observerMode, m_observerTarget,
                           m_privateLoginCode, m_privateLoginHash, m_privateIsPowerUser, m_hasAnyValidPrivateServer,
                           *this);
}

void SessionLife::OnLoginResponse(bool accepted, ERejectionReason reason) {
    if (accepted) {
        engine::LogInfo("Accepted");
        m_wayIn = WayIn::Accepted;
        // Acceptance and map may come in either order; whichever is second stops the deadline,
        // here or in OnMapChunk.
        if (m_mapArrived) m_greetingDeadline = 0;
        return;
    }
    EndInRejection(reason);
}

void SessionLife::OnMapChunk() {
    // Remembered even before the acceptance, so that OnLoginResponse can stop the deadline. Later
    // chunks change nothing more.
    m_mapArrived = true;
    if (m_wayIn == WayIn::Accepted) m_greetingDeadline = 0;
}

void SessionLife::EndInRejection(ERejectionReason reason) {
    // The first end stands: a rejection after a death or after another rejection neither changes
    // the reason nor loads a scene. Callers set the exception code beforehand.
    if (m_ended) return;
    m_ended = true;
    auto& rejection = PlayerRejectionInfoManager::instance();
    rejection.rejectionReason = reason;
    rejection.observerMode = m_observerMode;
    engine::Engine::Current().scenes().LoadScene("rejected");
}

// ---- end

void SessionLife::OnServerForceShutdown() { SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::ServerShutdown, -1); }

// The one way to the death scene, shared by deaths, server shutdowns, closes and failed observer
// targets. It fills in the death record, tells the listeners and then loads the scene. An age
// below 0 means that none was given, and a weapon id of -1 that there is no weapon.
void SessionLife::SetSelfDeathInfoAndSwitchScene(float ageOverride, EDeathReason reason, int weaponId) {
    if (m_ended) return;
    m_ended = true;
    auto& eng = engine::Engine::Current();
    float age = ageOverride;
    if (age < 0) {
        // Without an age from the server, the self player's own (it is still registered while its death applies).
        auto* players = PlayerManager::singleton();
        PlayerController* self = players ? players->selfPlayer() : nullptr;
        // Without a self player, as when the connection is lost before any birth, the age is 0.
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
            // The weapon's id is replaced by its original object's, whose description names the
            // killer. The replaced id is also the one that the termination event carries; a
            // negative one gives no description.
            weaponId = objects->GetOriginalObjectId(weaponId);
            if (const ObjectRawData* raw = weaponId >= 0 ? objects->GetPrototypeRawData(weaponId) : nullptr)
                death.killerRawDescription = raw->description;
        }
    }
    // A disconnect or a quit keeps the extra food that is left for a later session; any other end
    // empties the list.
    if (reason != EDeathReason::Disconnected && reason != EDeathReason::ManuallyQuit)
        GlobalSettingsManager::instance().extraPlayBenefitItems.clear();
    // Raised once the death record is complete, so that listeners can read it, and before the
    // change of scene is asked for.
    if (auto* events = GameEventManager::singleton()) events->sessionTerminationEvent().Raise(age, reason, weaponId);
    eng.scenes().LoadScene("death");
}

void SessionLife::OnSelfDeath(float age, EDeathReason reason, int weaponId) {
    // A death without a known cause, after the notices have reported the apocalypse, is put down
    // to it.
    if (reason == EDeathReason::Unknown && m_notices.apocalypseTriggered()) reason = EDeathReason::Apocalypse;
    auto* players = PlayerManager::singleton();
    // The apocalypse ends the session for an observer too, as does any death in a played game.
    // Other deaths of a watched player only lead to the request below, and the session goes on.
    if (reason == EDeathReason::Apocalypse || !players || !players->isObserver()) {
        SetSelfDeathInfoAndSwitchScene(age, reason, weaponId);
        return;
    }
    // An observer whose watched player died asks for another one.
    if (auto* watched = players->selfPlayer(); watched && m_cmdController)
        m_cmdController->SwitchTarget(watched->playerId(), -1, watched->GetGridPos(false));
}

void SessionLife::OnTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) {
    if (!m_observerMode) return;
    if (success) {
        // The old target's players, camera target and map are cleared before the notices learn of
        // the new one. The viewer stays without a target until OnPlayerBorn sees the new self
        // player.
        if (auto* players = PlayerManager::singleton()) players->Reset();
        if (auto* viewer = m_worldViewer.get()) viewer->SetTrackTarget(nullptr, true);
        if (auto* map = m_map.map()) map->Reset();
        m_notices.ObservedTargetChanged(newPlayerId);
        return;
    }
    // A failure ends the session only when there is nobody to watch. With old and new ids of -1
    // and -1 nobody is available; with -1 and 57 the wanted target is not; with 12 and 57 nothing
    // happens and player 12 stays watched.
    if (newPlayerId == -1)
        SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::NobodyAvailable, -1);
    else if (oldPlayerId == -1)
        SetSelfDeathInfoAndSwitchScene(-1, EDeathReason::TargetUnavailable, -1);
}

// ---- the interaction layer

void SessionLife::InstallInteraction() {
    auto* interaction = FindWorldPart<InteractionManager>();
    if (!interaction) {
        engine::LogError("GameController: the scene has no InteractionManager");
        return;
    }
    auto& holder = interaction->gameObject();
    // The input controller is reused if the holder has one from before; the highlight and gesture
    // controllers are added anew for each session.
    if (!holder.GetComponent<InputController>()) holder.AddComponent<InputController>();
    auto* highlight = holder.AddComponent<HighlightController>();
    m_highlight = engine::Ref<HighlightController>(highlight);
    if (auto* viewer = m_worldViewer.get()) {
        highlight->SetViewer(viewer);
        interaction->SetViewer(viewer);
    }
    interaction->SetHighlightContoller(highlight);
    // An observer's handler commands nothing: its taps only find what the interface shows.
    if (m_observerMode) {
        m_gestures = holder.AddComponent<ObserverGestureController>();
    } else {
        auto* gestures = holder.AddComponent<GestureController>();
        gestures->SetWorldMap(m_map.map());
        m_gestures = gestures;
    }
    // Destroy compares this same pointer with the installed handler to decide whether to take it
    // out.
    interaction->SetGestureHandler(m_gestures);
    AnalyticsUtils::OnGameStarted(m_observerMode ? "observer" : "normal play");
    if (m_cmdController) interaction->SetCommandHandler(m_cmdController);
}

// ---- perks

bool SessionLife::IsAccessible(int featureId) const {
    return std::find(m_features.begin(), m_features.end(), featureId) != m_features.end();
}

bool SessionLife::legalTime() const {
    auto* perks = FeatureManager::singleton();
    // Without a feature manager there is nothing to restrict play, so the time counts as legal.
    return perks ? perks->legalTime() : true;
}

}  // namespace game
