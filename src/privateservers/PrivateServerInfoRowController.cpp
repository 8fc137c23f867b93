/*
 * Draws one private server as texts, icons and buttons, and carries out what the buttons ask for.
 * Display stores the record, draws what is known at once, and then asks the registry for login
 * data or, once a login hash is held, for the live status; a successful reply leads to a new
 * drawing. DisplayLoop repeats this periodically. The requests share m_context, and while it is in
 * progress further displays and starts are dropped. Initialize has to come first, since own and
 * friend servers take different paths in displaying, starting and drawing.
 */
#include "privateservers/PrivateServerInfoRowController.h"

#include <cmath>

#include "core/CultureManager.h"
#include "core/VersionManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "lineage/DeeplinkManager.h"
#include "privateservers/IPrivateServerHost.h"
#include "privateservers/PrivateServerBrowserUIController.h"
#include "privateservers/PrivateServerManager.h"
#include "privateservers/SetServerNameUIController.h"

namespace game {

namespace {

using R = EPrivateServerRequestResult;
using Online = EPrivateServerOnline;
using EButtonState = PrivateServerInfoRowController::EButtonState;

// Logged by BeginStart as well as by the two display methods, so it can also stand for a dropped
// start.
constexpr const char* kInProgress = "a request is still in progress so ignore this display call";

void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

// Logs a missing registry here, so callers simply give up on null.
PrivateServerManager* Registry() {
    auto* m = PrivateServerManager::singleton();
    if (!m) engine::LogError("PrivateServerInfoRowController found no PrivateServerManager.");
    return m;
}

// The pattern is translated before the name is put in, so the name never becomes part of the text
// that is looked up.
std::string Format(const std::string& pattern, const std::string& name) {
    return CultureManager::Format(Tr::ui(pattern), {name});
}

}  // namespace

void PrivateServerInfoRowController::Awake() {
    auto bind = [this](const engine::Ref<engine::ui::Button>& b, std::function<void()> f) {
        // A button the row's template does not have is left unbound.
        if (b) m_subscriptions += b->onClick().Subscribe(std::move(f));
    };
    // A plain click asks for neither a clean map nor a new link; those requests come from the
    // settings panel through OnSettingsPanelClosed.
    bind(activateButton, [this] { OnActivateServerClicked(false, false); });
    bind(getLinkButton, [this] { OnGetInvitationLinkClicked(); });
    bind(shutdownButton, [this] { OnShutdownPrivateServerClicked(); });
    bind(joinGameButton, [this] { OnJoinPrivateServer(); });
    bind(settingsButton, [this] { OnSettingsButtonClicked(); });
    set_busy(false);
}

void PrivateServerInfoRowController::OnEnable() { StartRoutine(DisplayLoop()); }

void PrivateServerInfoRowController::Initialize(bool isOwnServer, PrivateServerBrowserUIController* parent) {
    m_isOwnServer = isOwnServer;
    m_parent = engine::Ref<PrivateServerBrowserUIController>(parent);
}

// Looks at the whole hierarchy, so a hidden row counts as not busy even when its indicator is
// switched on.
bool PrivateServerInfoRowController::busy() const { return busyIndicator && busyIndicator->activeInHierarchy(); }

void PrivateServerInfoRowController::set_busy(bool on) {
    if (busyIndicator) busyIndicator->SetActive(on);
}

engine::Routine PrivateServerInfoRowController::DisplayLoop() {
    // Initialize sets the parent together with the own/friend flag. Displaying before that could
    // take the wrong path.
    co_await engine::Until([this] { return static_cast<bool>(m_parent); });
    for (;;) {
        if (m_info) Display(m_info);
        co_await engine::Seconds(kDisplayPeriod);
    }
}

void PrivateServerInfoRowController::Display(const std::shared_ptr<PrivateServerInfo>& info) {
    if (m_isOwnServer) DisplayOwnServer(info);
    else DisplayFriendServer(info);
}

void PrivateServerInfoRowController::DisplayOwnServer(const std::shared_ptr<PrivateServerInfo>& info) {
    // The record must not change while a request is in flight, because the reply handlers work on
    // m_info as it is when they run.
    if (m_context && m_context->inProgress) {
        engine::LogInfo(kInProgress);
        return;
    }
    m_info = info;
    // Drawn before the request, so the row shows what is already known instead of waiting for the
    // reply.
    RefreshStatus();
    if (!m_info) return;
    // A server of this type that is known to be offline is redrawn but not asked about again, so
    // the periodic display sends nothing for it.
    if (m_info->privateType() == EPrivateServerType::independent_1 && m_info->dynamic &&
        m_info->dynamic->online == Online::Offline)
        return;
    // Without a signature and a server id no request is made; the row stays as just drawn.
    if (!m_info->isComplete()) return;
    RequestLoginOrStatus();
}

void PrivateServerInfoRowController::DisplayFriendServer(const std::shared_ptr<PrivateServerInfo>& info) {
    // Once the friend server was recalled or not found, the row keeps its last drawing and sends
    // no more status requests.
    if (m_isDeprecateFriend) return;
    if (m_context && m_context->inProgress) {
        engine::LogInfo(kInProgress);
        return;
    }
    m_info = info;
    RefreshStatus();
    if (!m_info || !m_info->isComplete()) {
        engine::LogError("Try to display an invalid friend private server. This should never happen.");
        return;
    }
    RequestLoginOrStatus();
}

// Works in two steps. Without a login hash it asks for login info, whose success calls Display
// again; with the hash in place that second pass asks for the status. A new record therefore takes
// two replies before its state is known.
void PrivateServerInfoRowController::RequestLoginOrStatus() {
    auto* m = Registry();
    if (!m || !m_info) return;
    // UpdateServerView can destroy the row before the reply comes, so the callbacks hold a Ref and
    // check it before touching the row.
    engine::Ref<PrivateServerInfoRowController> self(this);
    if (!m_info->dynamic || m_info->dynamic->loginHash.empty()) {
        m->RetrievePrivateServerLoginInfo(m_info, m_context, 0, [self](R r) {
            if (auto* row = self.get(); row && !row->IsThisObjectDead()) row->OnLoginInfoResult(r);
        });
    } else {
        m->UpdatePrivateServerStatus(m_info, m_context, 0, [self](R r) {
            if (auto* row = self.get(); row && !row->IsThisObjectDead()) row->OnStatusResult(r);
        });
    }
}

// ---- the reactions

void PrivateServerInfoRowController::Redraw() {
    // A hidden row is not redrawn; drawing an online server would also start a ping for it.
    if (gameObject().activeInHierarchy()) RefreshStatus();
}

void PrivateServerInfoRowController::LogError(EPrivateServerRequestResult result) {
    engine::LogError("Error happened: " + ToString(result));
}

std::string PrivateServerInfoRowController::Name() const { return m_info ? getServerName(m_info->stat1c) : std::string(); }

// For friend rows whose login no longer holds. The flag is set before RefreshStatus, because the
// drawing reads it to choose the recalled icon and to gray the activate button.
void PrivateServerInfoRowController::Recall(const char* warning) {
    if (auto* m = Registry(); m && m_info) m->RemoveFriendServer(m_info->stat1c.serverId);
    m_isDeprecateFriend = true;
    RefreshStatus();
    engine::ui::Dialogs::ShowToast(Format("Invitations to server {0:name} have been recalled. You need a new invitation.", Name()));
    engine::LogWarning(warning);
}

// A refused login means different things by owner: an own server is started again with its map and
// link kept, while a friend's invitation counts as recalled. An exception is passed over in
// silence, since DisplayLoop asks again at its next round.
void PrivateServerInfoRowController::OnStatusResult(EPrivateServerRequestResult result) {
    switch (result) {
        case R::Success: Redraw(); break;
        case R::Failure_exception: break;
        case R::Failure_invalidLogin:
            if (m_isOwnServer) ActivateOwnPrivateServer(false, false, "", 0, 0);
            else Recall("Invitations to this server have been recalled. You need a new invitation.");
            break;
        default: LogError(result); break;
    }
}

void PrivateServerInfoRowController::OnLoginInfoResult(EPrivateServerRequestResult result) {
    switch (result) {
        case R::Success:
            if (gameObject().activeInHierarchy()) Display(m_info);
            break;
        case R::Failure_exception: break;
        case R::Failure_invalidLogin:
            // Unlike a refused status request, a refused login request does not start an own
            // server; it is only logged.
            if (m_isOwnServer) LogError(result);
            else Recall("This server has been reset. Please require the latest link to it.");
            break;
        case R::Failure_invalidTarget:
            if (m_isOwnServer) {
                LogError(result);
                break;
            }
            if (auto* m = Registry(); m && m_info) m->RemoveFriendServer(m_info->stat1c.serverId);
            // Set before the refresh, which draws the row as recalled because of it.
            m_isDeprecateFriend = true;
            RefreshStatus();
            engine::ui::Dialogs::ShowToast(Format("Cannot find server {0:name}.", Name()));
            engine::LogError("Cannot find server.");
            break;
        default: LogError(result); break;
    }
}

bool PrivateServerInfoRowController::TooManyRetries(int retryCount) {
    // The limit itself is still allowed. If kMaxRetries were 3, counts 0 to 3 would go out, four
    // requests in all, and count 4 would stop with a message to the user.
    if (retryCount <= kMaxRetries) return false;
    engine::LogWarning("Stop sending more requests because of too many retries");
    engine::ui::Dialogs::ShowToast(Tr::ui("Server launch failed.") + "\n" + Tr::ui("Please try again."));
    return true;
}

// The common gate of both kinds of start. Null means nothing may be sent and the indicator was not
// touched. Otherwise the indicator is on, and the caller must switch it off if no reply is going
// to follow.
PrivateServerManager* PrivateServerInfoRowController::BeginStart(bool ownStart, int retryCount) {
    if (m_isOwnServer != ownStart) {
        engine::LogError("Wrong method called.");
        return nullptr;
    }
    if (m_context && m_context->inProgress) {
        engine::LogInfo(kInProgress);
        return nullptr;
    }
    // Tested after the in-progress check, so a start dropped for a running request shows the user
    // no failure message.
    if (TooManyRetries(retryCount)) return nullptr;
    auto* m = Registry();
    if (!m || !m_info) return nullptr;
    set_busy(true);
    engine::LogInfo("Start requesting...");
    return m;
}

// Handles the replies that own and friend starts have in common, and returns false for those the
// caller must handle. The callback gets true to poll a server that is still preparing and false to
// retry after an exception.
bool PrivateServerInfoRowController::OnAnyStartResult(EPrivateServerRequestResult result,
                                                      const std::function<void(bool poll)>& again) {
    // Must come before the callback below: again() goes through BeginStart, which switches the
    // indicator back on for the next request.
    set_busy(false);
    engine::LogInfo("request finishes");
    switch (result) {
        case R::Success:
            Redraw();
            // The start request itself serves as the poll. It is sent again after each success
            // until the record is no longer Preparing.
            if (m_info && m_info->dynamic && m_info->dynamic->online == Online::Preparing) again(true);
            return true;
        case R::Failure_exception:
            engine::LogWarning("Received exception. Wait and retry.");
            again(false);
            return true;
        case R::Failure_rejected:
            engine::LogWarning("Server has rejected activate private server request.");
            engine::ui::Dialogs::ShowToast(Tr::ui("No hardware resource is available at the moment. Please try again later."));
            return true;
        case R::Failure_expiration:
            engine::ui::Dialogs::ShowToast(Format("Server {0:name} has expired now.", Name()));
            return true;
        default: return false;
    }
}

// Sends the start after delaySeconds. The callback keeps copies of the arguments, so that a retry
// can repeat the same request.
void PrivateServerInfoRowController::ActivateOwnPrivateServer(bool cleanMap, bool resetLoginCode,
                                                              const std::string& nameOverride, float delaySeconds,
                                                              int retryCount) {
    auto* m = BeginStart(true, retryCount);
    if (!m) return;
    engine::Ref<PrivateServerInfoRowController> self(this);
    const bool started = m->ActivateOwnPrivateServer(
        m_info, cleanMap, resetLoginCode, nameOverride, m_context, delaySeconds,
        [self, cleanMap, resetLoginCode, nameOverride, retryCount](R r) {
            if (auto* row = self.get(); row && !row->IsThisObjectDead())
                row->OnOwnStartResult(r, cleanMap, resetLoginCode, nameOverride, retryCount);
        });
    // No answer follows a start the registry refuses: the indicator must not stay on.
    if (!started) set_busy(false);
}

void PrivateServerInfoRowController::OnOwnStartResult(EPrivateServerRequestResult result, bool cleanMap,
                                                      bool resetLoginCode, const std::string& nameOverride,
                                                      int retryCount) {
    const bool handled = OnAnyStartResult(result, [&](bool poll) {
        // A poll follows a start that was accepted, so it must not ask again for a clean map, a
        // new link or a name. Its count goes back to 0, so a long preparation does not use up the
        // retries. After an exception the request is repeated as it was, with the count one
        // higher.
        if (poll)
            ActivateOwnPrivateServer(false, false, "", kRetryDelay, 0);
        else
            ActivateOwnPrivateServer(cleanMap, resetLoginCode, nameOverride, kRetryDelay, retryCount + 1);
    });
    if (!handled) LogError(result);
}

void PrivateServerInfoRowController::ActivateFriendPrivateServer(float delaySeconds, int retryCount) {
    auto* m = BeginStart(false, retryCount);
    if (!m) return;
    engine::Ref<PrivateServerInfoRowController> self(this);
    const bool started = m->ActivateFriendPrivateServer(m_info, m_context, delaySeconds, [self, retryCount](R r) {
        if (auto* row = self.get(); row && !row->IsThisObjectDead()) row->OnFriendStartResult(r, retryCount);
    });
    // A friend record without its owner's id is refused without an answer: the indicator must not stay on.
    if (!started) set_busy(false);
}

void PrivateServerInfoRowController::OnFriendStartResult(EPrivateServerRequestResult result, int retryCount) {
    // The counting is that of own starts: from count 2, a poll goes on with 0 and a retry after an
    // exception with 3.
    const bool handled = OnAnyStartResult(result, [&](bool poll) { ActivateFriendPrivateServer(kRetryDelay, poll ? 0 : retryCount + 1); });
    if (handled) return;
    switch (result) {
        // Rejection, expiry and exceptions were dealt with above, so only refusals that concern
        // the invitation or the target remain.
        case R::Failure_invalidLogin: Recall("Invitations to this server have been recalled. You need a new invitation."); break;
        case R::Failure_invalidTarget:
            engine::ui::Dialogs::ShowToast(Format("Cannot find server {0:name}.", Name()));
            m_isDeprecateFriend = true;
            RefreshStatus();
            break;
        default: LogError(result); break;
    }
}

// ---- actions

void PrivateServerInfoRowController::OnActivateServerClicked(bool cleanOwnMap, bool resetOwnLink) {
    if (!m_info) return;
    // Both flags apply to own servers only; a friend's server is started as it is, and only when
    // its record is complete.
    if (!m_isOwnServer) {
        if (m_info->isComplete()) ActivateFriendPrivateServer(0, 0);
        return;
    }
    if (!m_info->stat1c.isInitialized()) return;
    // An empty login code turns the start into one that also resets the link. Types other than
    // independent_1 need a name as well, so if the record has none the naming panel opens first
    // and the start goes on from its callback.
    if (m_info->stat1c.loginCode.empty()) {
        if (m_info->privateType() != EPrivateServerType::independent_1 && m_info->stat1c.serverName.empty()) {
            auto* parent = m_parent.get();
            auto* o = parent ? engine::ui::InstantiateUnder(setServerNamePanelPrefab, &parent->gameObject()) : nullptr;
            auto* dialog = o ? o->GetComponent<SetServerNameUIController>() : nullptr;
            if (!dialog) {
                engine::LogError("The naming panel is not available.");
                return;
            }
            engine::Ref<PrivateServerInfoRowController> self(this);
            // Passes true for the link reset itself, because the method returns before reaching
            // the assignment below.
            dialog->Show([self, cleanOwnMap](const std::string& name) {
                if (auto* row = self.get(); row && !row->IsThisObjectDead())
                    row->ActivateOwnPrivateServer(cleanOwnMap, true, name, 0, 0);
            });
            return;
        }
        resetOwnLink = true;
    }
    ActivateOwnPrivateServer(cleanOwnMap, resetOwnLink, "", 0, 0);
}

void PrivateServerInfoRowController::OnShutdownPrivateServerClicked() {
    auto* m = Registry();
    // Needs a complete record that the registry also lists as the user's own.
    if (!m || !m_info || !m_info->isComplete() || !m->IsOwnServer(m_info->stat1c.serverId)) return;
    engine::Ref<PrivateServerInfoRowController> self(this);
    // Two answers arrive together: whether the request went through, and whether the server was
    // shut down by it. Success with false is shown to the user as a server that cannot be found.
    const bool started = m->ShutdownOwnPrivateServer(m_info, m_context, 0, [self](R r, bool success) {
        auto* row = self.get();
        if (!row || row->IsThisObjectDead()) return;
        row->set_busy(false);
        if (r == R::Failure_exception) {
            engine::LogWarning("Received exception. Stop here.");
        } else if (r == R::Success && success) {
            // The indicator went off a few lines above and comes on again as this routine starts,
            // since an accepted request does not mean the server has stopped.
            row->StartRoutine(row->BusyUntilServerShutdownOrTimeout(kShutdownWait));
        } else if (r == R::Success) {
            engine::ui::Dialogs::ShowToast(Format("Cannot find server {0:name}. Please try again later.", row->Name()));
        }
    });
    // Only a request that was really sent turns the indicator on, because a refused one brings no
    // reply to turn it off.
    if (started) set_busy(true);
}

// Keeps the row busy until its record reports the shutdown or the timeout passes. It sends nothing
// itself and relies on other requests to update the record.
engine::Routine PrivateServerInfoRowController::BusyUntilServerShutdownOrTimeout(float timeout) {
    const double start = engine::Engine::Current().time().unscaledTime();
    set_busy(true);
    for (;;) {
        co_await engine::NextFrame();
        const bool timedOut = engine::Engine::Current().time().unscaledTime() - start >= timeout;
        bool done = timedOut;
        if (!done && m_info && m_info->dynamic) {
            const auto& d = *m_info->dynamic;
            // The shutdown flag of a server that is still online is enough; there is no need to
            // wait for Offline.
            done = (d.online == Online::Online && d.status && d.status->shutdown) || d.online == Online::Offline;
        }
        if (done) break;
        // Repeated every frame, because the reply to another request may have switched the
        // indicator off meanwhile.
        set_busy(true);
    }
    set_busy(false);
}

void PrivateServerInfoRowController::OnJoinPrivateServer() {
    // Only a server known to be online can be joined, whatever state the button was left in.
    if (!m_info || !m_info->isComplete() || !m_info->dynamic || m_info->dynamic->online != Online::Online) return;
    if (auto* parent = m_parent.get()) parent->JointPrivateServer(m_info);
}

void PrivateServerInfoRowController::OnSettingsButtonClicked() {
    auto* m = Registry();
    auto* parent = m_parent.get();
    if (!m || !parent || !m_info) return;
    const auto settings = m->GetExpectedServerSettings(m_info);
    // Read from the button as drawn, so the panel is told the same as the row shows: an own server
    // that is preparing, online or expired is not startable.
    const bool startable = activateButton && activateButton->gameObject().activeInHierarchy() && activateButton->interactable;
    auto* panel = parent->serverSettingsController();
    if (!panel) return;
    engine::Ref<PrivateServerInfoRowController> self(this);
    // The panel gets the name as shown, already decoded, and hands the edited settings back
    // through the callback.
    panel->Show(m_info->privateType(), serverNameText ? serverNameText->text : std::string(), settings,
                [self](const PrivateServerSettings& s, PrivateServerSettingsUIController::EStartAction start) {
                    if (auto* row = self.get(); row && !row->IsThisObjectDead()) row->OnSettingsPanelClosed(s, start);
                },
                startable);
}

void PrivateServerInfoRowController::OnSettingsPanelClosed(const PrivateServerSettings& settings,
                                                           PrivateServerSettingsUIController::EStartAction start) {
    auto* m = Registry();
    if (!m || !m_info) return;
    // Stored before the checks below, so the settings are kept even when no start may follow.
    m->SetExpectedServerSettings(m_info, settings);
    if (HasExpired(m_info->stat1c.expireTime) || !m_isOwnServer) return;
    using A = PrivateServerSettingsUIController::EStartAction;
    // The two choices exclude each other: one start resets the link and keeps the map, the other
    // cleans the map and keeps the link. With other values the settings are just saved.
    if (start == A::ResetLinkAndStart) OnActivateServerClicked(false, true);
    else if (start == A::CleanMapAndStart) OnActivateServerClicked(true, false);
}

void PrivateServerInfoRowController::OnGetInvitationLinkClicked() {
    auto* m = Registry();
    // Both a complete record and ownership are required, since the link carries the server id and
    // login code.
    if (!m || !m_info || !m_info->isComplete() || !m->IsOwnServer(m_info->stat1c.serverId)) return;
    auto* links = DeeplinkManager::singleton();
    if (!links) {
        engine::LogError("The invitation link cannot be shared: there are no deep links.");
        return;
    }
    // The sharing user's own id goes into the link as the owner's.
    const auto& s = m_info->stat1c;
    links->SharePrivateServerLink(PrivateServerManager::Account().first, s.serverId, s.privateType, s.loginCode,
                                  s.serverName);
}

// ---- drawing

bool PrivateServerInfoRowController::HasExpired(int64_t expireTime) {
    // Compares in seconds with fractions, and the moment of expiry itself still counts as valid:
    // for expireTime 1000, a clock at 1000.0 s is not expired and one at 1000.001 s is.
    const double now = double(engine::Engine::Current().time().UtcNowMillis()) / 1000.0;
    return now > double(expireTime);
}

// Falls back to the stored text when it is not Base64 or does not decode to valid UTF-8. So "SGk="
// gives "Hi", while "My server!" is returned unchanged.
std::string PrivateServerInfoRowController::getServerName(const PrivateServerStatic& stat1c) {
    auto decoded = engine::Base64Decode(stat1c.serverName);
    if (!decoded || !engine::IsValidUtf8(*decoded)) return stat1c.serverName;
    return *decoded;
}

void PrivateServerInfoRowController::SetServerNameText(const std::string& nameStr, bool encoded) {
    // Translated titles come with encoded false and must not be run through the Base64 decoder.
    if (!encoded) return SetText(serverNameText, nameStr);
    PrivateServerStatic s;
    s.serverName = nameStr;
    SetText(serverNameText, getServerName(s));
}

void PrivateServerInfoRowController::SetExpireTimeText(int64_t expireTime) {
    if (HasExpired(expireTime)) return SetText(expireTimeText, "<color=red>" + Tr::ui("expired") + "</color>");
    const double nowMs = double(engine::Engine::Current().time().UtcNowMillis());
    // A day has 86,400,000 ms, and a started day counts as a whole one: 36 hours left give 1.5 and
    // show "2", the last hour shows "1".
    const float days = float((double(expireTime) * 1000.0 - nowMs) / 86400000.0);
    SetText(expireTimeText, std::to_string(int(std::ceil(days))));
}

void PrivateServerInfoRowController::SetServerLoadText(int currPlayers, int maxPlayers) {
    SetText(serverLoadText, std::to_string(currPlayers) + " / " + std::to_string(maxPlayers));
}

// Returns true only for an equal version, which is what allows joining. A missing or empty version
// returns false and shows nothing, as does an equal one, so the text appears only for a mismatch.
bool PrivateServerInfoRowController::SetVersionText(const std::optional<std::string>& version) {
    SetText(versionText, "");
    if (!version || version->empty()) return false;
    const int c = VersionManager::instance().CompareToServerVersion(&*version);
    if (c < 0) SetText(versionText, Tr::ui("(newer)"));
    else if (c > 0) SetText(versionText, Tr::ui("(older)"));
    return c == 0;
}

// Takes -1 as "still measuring" (plain dots) and any lower value as a failure (red dots).
// Otherwise the color follows the time: 100 ms is green, 101 to 250 blue, 251 to 400 purple, and
// 401 or more red.
void PrivateServerInfoRowController::SetPingTimeText(int ms) {
    static const std::string dots = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
    if (ms == -1) return SetText(pingTimeText, dots);
    if (ms < 0) return SetText(pingTimeText, "<color=red>" + dots + "</color>");
    const char* tag = ms <= 100 ? "<color=green>" : ms <= 250 ? "<color=blue>" : ms <= 400 ? "<color=purple>" : "<color=red>";
    SetText(pingTimeText, tag + dots + " " + std::to_string(ms) + " ms</color>");
}

// Shows the given icon and hides the others, so two states never appear together. With null all of
// them go off.
void PrivateServerInfoRowController::SetServerStatusIcon(engine::GameObject* icon) {
    for (auto* o : {serverFetchingIconGO.get(), serverOfflineIconGO.get(), serverPreparingIconGO.get(),
                    serverRunningIconGO.get(), serverShuttingdownIconGO.get(), serverRecalledIconGO.get()})
        if (o) o->SetActive(o == icon);
}

// Starts from the offline icon and replaces it when more is known. The recalled flag outranks the
// live state. An incomplete record shows preparing if its first start is under way, and otherwise
// offline.
void PrivateServerInfoRowController::SetServerStatus(const std::shared_ptr<PrivateServerInfo>& info) {
    engine::GameObject* icon = serverOfflineIconGO.get();
    if (m_isDeprecateFriend) {
        icon = serverRecalledIconGO.get();
    } else if (info && info->dynamic) {
        const auto& d = *info->dynamic;
        if (info->isComplete()) {
            switch (d.online) {
                case Online::Unknown: icon = serverFetchingIconGO.get(); break;
                case Online::Online:
                    icon = d.status && d.status->shutdown ? serverShuttingdownIconGO.get() : serverRunningIconGO.get();
                    break;
                case Online::Preparing: icon = serverPreparingIconGO.get(); break;
                case Online::Offline: break;
            }
        } else if (info->stat1c.isInitialized() && d.online == Online::Preparing) {
            icon = serverPreparingIconGO.get();
        }
    }
    SetServerStatusIcon(icon);
}

// Writes a state into the button itself; nothing else stores it, and GetButtonState reads it back
// from there. Removed hides the button, and the other three states show it again.
void PrivateServerInfoRowController::SetButtonState(engine::ui::Button* button, EButtonState state) {
    if (!button || int(state) < 0 || int(state) > 3) return;
    auto* image = button->gameObject().GetComponent<engine::ui::Image>();
    switch (state) {
        case EButtonState::ERemoved: button->gameObject().SetActive(false); return;
        case EButtonState::EPressable: button->interactable = true; break;
        case EButtonState::EPressed: button->interactable = false; break;
        case EButtonState::EDisabled: button->interactable = false; break;
    }
    button->gameObject().SetActive(true);
    // Pressed and disabled both block clicks, so the gray material is the only thing that tells
    // them apart. The other states must clear it.
    if (image) image->material = state == EButtonState::EDisabled ? grayButtonMaterial : nullptr;
}

// The reverse of SetButtonState. A missing button counts as removed, and one that cannot be
// clicked and has no image with a material reads as pressed.
EButtonState PrivateServerInfoRowController::GetButtonState(const engine::ui::Button* button) const {
    if (!button || !button->gameObject().activeSelf()) return EButtonState::ERemoved;
    if (button->interactable) return EButtonState::EPressable;
    auto* image = button->gameObject().GetComponent<engine::ui::Image>();
    return image && image->material ? EButtonState::EDisabled : EButtonState::EPressed;
}

// Also cancels the display of a ping under way, because PingRoutine drops its result when the ping
// text is empty.
void PrivateServerInfoRowController::EmptyLiveTexts() {
    SetText(serverLoadText, "");
    SetText(pingTimeText, "");
    SetText(versionText, "");
}

// Reports through versionsMatch whether the client may join. Each drawing of an online server with
// an address starts a new ping.
void PrivateServerInfoRowController::ShowOnlineTexts(const GameServerInfo& status, bool* versionsMatch) {
    const bool match = SetVersionText(status.version);
    if (versionsMatch) *versionsMatch = match;
    SetServerLoadText(status.currPlayers, status.maxPlayers);
    // Must be set before the ping starts: the dots make the text non-empty, and the ping's
    // callback writes only over a non-empty text.
    SetPingTimeText(-1);
    if (status.addr && !status.addr->empty()) StartRoutine(PingRoutine(*status.addr));
}

// The address is taken by value, so the routine has its own copy if the record's status is
// replaced during the wait.
engine::Routine PrivateServerInfoRowController::PingRoutine(std::string address) {
    auto* parent = m_parent.get();
    auto* host = parent ? parent->host() : nullptr;
    if (!host) co_return;
    engine::Ref<PrivateServerInfoRowController> self(this);
    co_await host->PingPrivateServer(address, [self](int error, int ms) {
        auto* row = self.get();
        // An empty text means the row has since been drawn as not online, so the late result must
        // not appear.
        if (!row || row->IsThisObjectDead() || !row->pingTimeText || row->pingTimeText->text.empty()) return;
        if (error == 0) {
            row->SetPingTimeText(ms);
        } else {
            engine::LogWarning("Ping failed: eror: " + std::to_string(error));
            // Any value below -1 stands for failure and gives the red dots.
            row->SetPingTimeText(-100);
        }
    });
}

void PrivateServerInfoRowController::RefreshStatus() {
    if (m_isOwnServer) RefreshOwn();
    else RefreshFriend();
}

// First sets what depends on the type, then what depends on the state. The second part may
// overrule the first, as it does with the link button.
void PrivateServerInfoRowController::RefreshOwn() {
    if (!m_info) {
        SetServerStatus(nullptr);
        return;
    }
    const auto& s = m_info->stat1c;
    switch (m_info->privateType()) {
        case EPrivateServerType::independent_1:
            if (serverTypeImage) serverTypeImage->sprite = soloTypeIcon;
            SetButtonState(getLinkButton, EButtonState::ERemoved);
            SetServerNameText(Tr::ui("My Solo Play Server"), false);
            break;
        case EPrivateServerType::independent_2:
            if (serverTypeImage) serverTypeImage->sprite = normalFriendTypeIcon;
            // Provisional: the branches below gray the button when the server has no name yet or
            // its record is incomplete.
            SetButtonState(getLinkButton, EButtonState::EPressable);
            SetServerNameText(s.serverName, true);
            break;
        case EPrivateServerType::unknown:
            if (serverTypeImage) serverTypeImage->sprite = std::nullopt;
            SetButtonState(getLinkButton, EButtonState::ERemoved);
            SetServerNameText(s.serverName, true);
            break;
    }
    const Online online = m_info->dynamic ? m_info->dynamic->online : Online::Unknown;
    const bool expired = HasExpired(s.expireTime);
    if (m_info->isComplete()) {
        SetButtonState(settingsButton, EButtonState::EPressable);
        SetExpireTimeText(s.expireTime);
        SetServerStatus(m_info);
        SetButtonState(shutdownButton, EButtonState::ERemoved);
        // Tests the state set above, so a button removed for its type stays removed and is not
        // brought back as a gray one.
        if (GetButtonState(getLinkButton) == EButtonState::EPressable && s.serverName.empty())
            SetButtonState(getLinkButton, EButtonState::EDisabled);
        const auto& status = m_info->dynamic->status;
        switch (online) {
            case Online::Preparing:
                SetButtonState(activateButton, EButtonState::EPressed);
                SetButtonState(joinGameButton, EButtonState::EDisabled);
                SetButtonState(shutdownButton, EButtonState::ERemoved);
                EmptyLiveTexts();
                break;
            case Online::Online: {
                SetButtonState(activateButton, EButtonState::ERemoved);
                // Stays false when the record has no status, so joining is blocked until a
                // matching version is known.
                bool match = false;
                if (status) ShowOnlineTexts(*status, &match);
                if (status && status->shutdown) {
                    SetButtonState(joinGameButton, EButtonState::EDisabled);
                    SetButtonState(shutdownButton, EButtonState::EPressed);
                } else {
                    // Another version blocks joining but not shutting down, so the owner can still
                    // stop the server.
                    SetButtonState(joinGameButton, match ? EButtonState::EPressable : EButtonState::EDisabled);
                    SetButtonState(shutdownButton, EButtonState::EPressable);
                }
                break;
            }
            case Online::Unknown:
            case Online::Offline:
                // Unknown is treated like Offline, so the user can start the server before its
                // state has been learned. An expired one can be neither started nor configured.
                SetButtonState(activateButton, expired ? EButtonState::EDisabled : EButtonState::EPressable);
                if (expired) SetButtonState(settingsButton, EButtonState::EDisabled);
                SetButtonState(joinGameButton, EButtonState::EDisabled);
                SetButtonState(shutdownButton, EButtonState::ERemoved);
                EmptyLiveTexts();
                break;
        }
    } else if (s.isInitialized()) {
        // Initialized but without a server id. Such a server can be started, but joining, settings
        // and the link stay blocked until the record is complete.
        SetButtonState(activateButton, online == Online::Preparing ? EButtonState::EPressed
                                       : expired                   ? EButtonState::EDisabled
                                                                   : EButtonState::EPressable);
        SetButtonState(shutdownButton, EButtonState::ERemoved);
        SetButtonState(joinGameButton, EButtonState::EDisabled);
        SetButtonState(settingsButton, EButtonState::EDisabled);
        if (GetButtonState(getLinkButton) == EButtonState::EPressable) SetButtonState(getLinkButton, EButtonState::EDisabled);
        SetExpireTimeText(s.expireTime);
        SetServerStatus(m_info);
        EmptyLiveTexts();
    } else {
        // A record without a signature offers nothing to do. Missing buttons are no problem here,
        // since SetButtonState ignores null.
        for (auto* b : {activateButton.get(), joinGameButton.get(), getLinkButton.get(), settingsButton.get()})
            SetButtonState(b, EButtonState::EDisabled);
        SetButtonState(shutdownButton, EButtonState::ERemoved);
        SetText(serverNameText, "");
        SetText(expireTimeText, "");
        SetServerStatus(m_info);
        EmptyLiveTexts();
    }
}

void PrivateServerInfoRowController::RefreshFriend() {
    if (serverTypeImage) serverTypeImage->sprite = normalFriendTypeIcon;
    SetButtonState(getLinkButton, EButtonState::ERemoved);
    SetButtonState(shutdownButton, EButtonState::ERemoved);
    SetButtonState(settingsButton, EButtonState::ERemoved);
    auto* m = PrivateServerManager::singleton();
    // The state the activate button would have for a server that is not running: hidden when the
    // registry has no valid friend server, gray when this one was recalled, pressable otherwise.
    // The cases below adjust only the pressable state.
    const EButtonState S = !(m && m->hasAnyValidNormalFriendServer()) ? EButtonState::ERemoved
                           : m_isDeprecateFriend                      ? EButtonState::EDisabled
                                                                      : EButtonState::EPressable;
    if (m_info && m_info->isComplete() && m_info->dynamic) {
        SetServerNameText(m_info->stat1c.serverName, true);
        SetServerStatus(m_info);
        const auto& d = *m_info->dynamic;
        switch (d.online) {
            case Online::Unknown:
            case Online::Offline:
                SetButtonState(activateButton, S);
                SetButtonState(joinGameButton, EButtonState::EDisabled);
                EmptyLiveTexts();
                break;
            case Online::Preparing:
                // While preparing, a pressable button becomes pressed; removed or disabled stays
                // as it is.
                SetButtonState(activateButton, S == EButtonState::EPressable ? EButtonState::EPressed : S);
                SetButtonState(joinGameButton, EButtonState::EDisabled);
                EmptyLiveTexts();
                break;
            case Online::Online: {
                // A friend's running server leaves the activate button visible but gray, whereas
                // an own server's row removes it.
                SetButtonState(activateButton, S == EButtonState::EPressable ? EButtonState::EDisabled : S);
                bool match = false;
                if (d.status) ShowOnlineTexts(*d.status, &match);
                // Joining needs the client's version to match and the server not to be shutting
                // down.
                SetButtonState(joinGameButton, match && d.status && !d.status->shutdown ? EButtonState::EPressable
                                                                                         : EButtonState::EDisabled);
                break;
            }
        }
    } else {
        // Nothing can be joined without a complete record. The name and live texts are emptied so
        // that those of an earlier record do not remain.
        SetButtonState(activateButton, S);
        SetButtonState(joinGameButton, EButtonState::EDisabled);
        SetText(serverNameText, "");
        SetServerStatus(m_info);
        EmptyLiveTexts();
    }
}

}  // namespace game
