/*
 * Keeps the registry of own and friend servers and talks to the root service about them. The
 * registry is loaded from one preferences entry and written back whole after a change. A request
 * method checks the caller's context, copies the record's data into it, marks it in progress and
 * starts a routine that sends, waits, interprets the reply, updates the record and calls back. The
 * context is the lock: while it is in progress, another request on it is refused with false and
 * its callback never runs. Each routine releases the context before its callback, so the callback
 * may send again.
 */
#include "privateservers/PrivateServerManager.h"

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/services/AccountManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "privateservers/PrivateServerRequests.h"

namespace game {

namespace {

// What a reply's "online" value and status say of a server asked about or started: 1 preparing; 2 running, or
// still preparing while the status is a placeholder, and with a login code to match, a running status with
// another code is an invalid login. Any other value leaves it offline; the callers read their own refusals.
struct LiveReading {
    // Stays Success for an offline or preparing server, because the question was answered; only a
    // login code mismatch changes it here.
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Success;
    EPrivateServerOnline online = EPrivateServerOnline::Offline;
    // Filled only together with Online, so code that has tested for Online may dereference it
    // without a further check.
    std::optional<GameServerInfo> status;
};

// The caller passes a login code when the record's code must still be the server's, as for a
// status poll or a guest start. An own start passes null, since the code in its reply is adopted
// rather than checked.
LiveReading ReadLive(int online, const GameServerInfo& status, const std::string* loginCodeToMatch) {
    LiveReading r;
    if (online == 1) {
        r.online = EPrivateServerOnline::Preparing;
    } else if (online == 2) {
        if (status.isDummy()) {
            // A placeholder status has no data to show yet, so the server counts as preparing and
            // the status is dropped. This test comes before the code comparison; otherwise a
            // server still starting could be reported as an invalid login.
            r.online = EPrivateServerOnline::Preparing;
        } else if (loginCodeToMatch && status.loginCode.value_or("") != *loginCodeToMatch) {
            // A status without a code is compared as an empty text, so it matches only a record
            // whose own code is empty. On a mismatch online stays Offline and the status is
            // withheld.
            r.result = EPrivateServerRequestResult::Failure_invalidLogin;
        } else {
            r.online = EPrivateServerOnline::Online;
            r.status = status;
        }
    }
    return r;
}

// The refusals a start reply tells: 3 expired, 4 no hardware for it; a guest start also 5 (the invitation's
// code is no longer the server's) and 6 (no such server).
std::optional<EPrivateServerRequestResult> StartRefusal(int online, bool guest) {
    // None means the reply was no refusal, and the caller then falls back on the result of
    // ReadLive. For example, 3 gives Failure_expiration to both kinds of start, while 5 gives
    // Failure_invalidLogin to a guest and none to an owner.
    switch (online) {
        case 3: return EPrivateServerRequestResult::Failure_expiration;
        case 4: return EPrivateServerRequestResult::Failure_rejected;
        case 5: return guest ? std::optional(EPrivateServerRequestResult::Failure_invalidLogin) : std::nullopt;
        case 6: return guest ? std::optional(EPrivateServerRequestResult::Failure_invalidTarget) : std::nullopt;
        default: return std::nullopt;
    }
}

// ---- the stored form (read leniently: a member of another kind keeps its default)

std::string TextOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

template <typename T>
T IntOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return 0;
    return it->get<T>();
}

// The key names must stay in step with StaticOf, which reads them back; a key renamed on one side
// only would come back as its default without an error. The ordered type writes the members in the
// sequence given here.
nlohmann::ordered_json StaticJson(const PrivateServerStatic& s) {
    nlohmann::ordered_json j;
    j["serverId"] = s.serverId;
    j["ownerUid"] = s.ownerUid;
    j["privateType"] = s.privateType;
    j["loginCode"] = s.loginCode;
    j["serverName"] = s.serverName;
    j["index"] = s.index;
    j["expireTime"] = s.expireTime;
    j["signature"] = s.signature;
    return j;
}

// A value that is no object gives a default record rather than an error, so the caller can keep
// its place in the list.
PrivateServerStatic StaticOf(const nlohmann::json& j) {
    PrivateServerStatic s;
    if (!j.is_object()) return s;
    s.serverId = TextOf(j, "serverId");
    s.ownerUid = TextOf(j, "ownerUid");
    s.privateType = TextOf(j, "privateType");
    s.loginCode = TextOf(j, "loginCode");
    s.serverName = TextOf(j, "serverName");
    s.index = IntOf<int32_t>(j, "index");
    s.expireTime = IntOf<int64_t>(j, "expireTime");
    s.signature = TextOf(j, "signature");
    return s;
}

// None is written as six zeros, so the stored object has the same shape either way; SettingsOf
// turns it back into none.
nlohmann::ordered_json SettingsJson(const std::optional<PrivateServerSettings>& s) {
    const PrivateServerSettings v = s.value_or(PrivateServerSettings{});
    return nlohmann::ordered_json{{"h", v.h}, {"m", v.m}, {"d", v.d}, {"p", v.p}, {"s", v.s}, {"e", v.e}};
}

// Six zeros (the stored form of none) read back as none.
std::optional<PrivateServerSettings> SettingsOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return std::nullopt;
    PrivateServerSettings s{IntOf<int32_t>(*it, "h"), IntOf<int32_t>(*it, "m"), IntOf<int32_t>(*it, "d"),
                            IntOf<int32_t>(*it, "p"), IntOf<int32_t>(*it, "s"), IntOf<int32_t>(*it, "e")};
    // As a consequence, settings that really are all zero cannot be told from none after a reload.
    if (s.isAllZero()) return std::nullopt;
    return s;
}

// Only the static half of a record is stored, so online state and login hash do not survive a
// restart. An element that cannot be read still adds a default record, which means the list never
// holds null after loading.
std::vector<std::shared_ptr<PrivateServerInfo>> RecordsOf(const nlohmann::json& j, const char* key) {
    std::vector<std::shared_ptr<PrivateServerInfo>> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        auto r = std::make_shared<PrivateServerInfo>();
        if (e.is_object()) {
            auto s = e.find("stat1c");
            if (s != e.end()) r->stat1c = StaticOf(*s);
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

std::string ToString(EPrivateServerRequestResult result) {
    switch (result) {
        case EPrivateServerRequestResult::Success: return "Success";
        case EPrivateServerRequestResult::Failure_exception: return "Failure_exception";
        case EPrivateServerRequestResult::Failure_invalidLogin: return "Failure_invalidLogin";
        case EPrivateServerRequestResult::Failure_invalidTarget: return "Failure_invalidTarget";
        case EPrivateServerRequestResult::Failure_registerFull: return "Failure_registerFull";
        case EPrivateServerRequestResult::Failure_rejected: return "Failure_rejected";
        case EPrivateServerRequestResult::Failure_expiration: return "Failure_expiration";
    }
    // Reached only by a value outside the enumeration, which is then shown as its number.
    return std::to_string(int(result));
}

EPrivateServerType PrivateServerStatic::ParseType(const std::string& name) {
    if (name == "independent_1") return EPrivateServerType::independent_1;
    if (name == "independent_2") return EPrivateServerType::independent_2;
    return EPrivateServerType::unknown;
}

// Read afresh on each call, so a changed setting takes effect with the next request. The check for
// an engine lets it be called before one exists, when there are no preferences to read.
std::string PrivateServerManager::kRootProxyUrl() {
    if (!engine::Engine::HasCurrent()) return kDefaultRootProxyUrl;
    return engine::Engine::Current().prefs().GetString(kRootSetting, kDefaultRootProxyUrl);
}

void PrivateServerManager::AwakeInstance() {
    LoadServersFromDisk();
    // Set to true only by ProfileRoutine after an answered profile request; what was loaded from
    // disk does not count as a sync.
    m_firstSyncWithServerDone = false;
}

// ---- registry

bool PrivateServerManager::HasExpired(int64_t expireTime) {
    const int64_t nowMillis = engine::Engine::Current().time().UtcNowMillis();
    // Rounds down for times before 1970 as well, where plain division would round towards zero: -1
    // ms gives -1 second, not 0.
    const int64_t nowSeconds = nowMillis >= 0 ? nowMillis / 1000 : (nowMillis - 999) / 1000;
    // Strict, so the whole expiry second is still valid. With expireTime 100, a clock at 100999 ms
    // gives 100 and is not expired; at 101000 ms it gives 101 and is.
    return nowSeconds > expireTime;
}

bool PrivateServerManager::hasAnyValidPrivateServer() const {
    for (auto& r : m_servers.ownServers)
        if (r && r->stat1c.isInitialized() && !HasExpired(r->stat1c.expireTime)) return true;
    return false;
}

// Looks through the own servers, not the friends' list: it tells whether the player owns an
// unexpired server of type independent_2, the type AddFriendPrivateServer accepts from an
// invitation.
bool PrivateServerManager::hasAnyValidNormalFriendServer() const {
    for (auto& r : m_servers.ownServers)
        if (r && r->stat1c.isInitialized() && !HasExpired(r->stat1c.expireTime) &&
            r->privateType() == EPrivateServerType::independent_2)
            return true;
    return false;
}

bool PrivateServerManager::IsOwnServer(const std::string& serverId) const {
    return std::any_of(m_servers.ownServers.begin(), m_servers.ownServers.end(),
                       [&](const Record& r) { return IsSame(r, serverId); });
}

// Own servers are searched first, so an id present in both lists gives the own record. The result
// is the shared record itself, and changes made through it are seen by its other holders.
PrivateServerManager::Record PrivateServerManager::FindServerInfo(const std::string& serverId) const {
    for (auto* list : {&m_servers.ownServers, &m_servers.otherServers})
        for (auto& r : *list)
            if (IsSame(r, serverId)) return r;
    return nullptr;
}

// Gives a status only while the record says Online; an unknown id, a record without live data and
// a server being prepared all give none.
std::optional<GameServerInfo> PrivateServerManager::FindGameServerInfo(const std::string& serverId) const {
    auto r = FindServerInfo(serverId);
    if (!r || !r->dynamic || r->dynamic->online != EPrivateServerOnline::Online) return std::nullopt;
    return r->dynamic->status;
}

// The checks run from the cheapest refusal on: an incomplete invitation, one's own server, then
// the wrong type. The list is touched and saved only once all three have passed, so a refused
// invitation changes nothing.
PrivateServerManager::EAddFriendPrivateServerResult PrivateServerManager::AddFriendPrivateServer(
    const PrivateServerStatic& invitation) {
    if (!invitation.isComplete()) return EAddFriendPrivateServerResult::Failure_InvalidParam;
    if (IsOwnServer(invitation.serverId)) {
        engine::LogWarning("Try to add one's own private server as a friend server. Ignore.");
        return EAddFriendPrivateServerResult::Failure_OwnServer;
    }
    if (invitation.privateTypeEnum() != EPrivateServerType::independent_2) {
        engine::LogError("Cannot accept this link.");
        return EAddFriendPrivateServerResult::Failure_NotEligible;
    }
    auto& friends = m_servers.otherServers;
    // A known server is matched by id and its record is updated in place instead of being
    // replaced, so a row that holds the shared record sees the new invitation. A friend who sends
    // a link with a new login code therefore does not get a second entry.
    auto it = std::find_if(friends.begin(), friends.end(), [&](const Record& r) { return IsSame(r, invitation.serverId); });
    if (it == friends.end()) {
        auto r = std::make_shared<PrivateServerInfo>();
        r->stat1c = invitation;
        friends.push_back(std::move(r));
    } else if ((*it)->stat1c.loginCode == invitation.loginCode && (*it)->stat1c.privateType == invitation.privateType) {
        // Only the login code and the type decide whether the invitation is new; a different name
        // or expiry alone leaves the stored record as it is.
        engine::LogWarning("Try to add a friend private server that is already added. Ignore.");
        return EAddFriendPrivateServerResult::Failure_AlreadyAdded;
    } else {
        (*it)->Invalidate();
        (*it)->stat1c = invitation;
    }
    SaveServersToDisk();
    return EAddFriendPrivateServerResult::Success;
}

bool PrivateServerManager::RemoveFromList(std::vector<Record>& list, const std::string& serverId) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return IsSame(r, serverId); });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Saves only when an entry was really removed, so an unknown id costs no write.
void PrivateServerManager::RemoveFriendServer(const std::string& serverId) {
    if (RemoveFromList(m_servers.otherServers, serverId)) SaveServersToDisk();
}

// The record is changed in any case, but saved only when this very object is in one of the lists.
// The search compares pointers, so a separate record with the same server id is updated in memory
// alone.
void PrivateServerManager::UpdateServerStatic(const Record& record, const PrivateServerStatic& value) {
    if (!record) return;
    record->stat1c = value;
    for (auto* list : {&m_servers.ownServers, &m_servers.otherServers})
        if (std::find(list->begin(), list->end(), record) != list->end()) {
            engine::LogInfo("Update Private Server Static Info. Save to disk.");
            SaveServersToDisk();
            return;
        }
}

// Merges the account's servers into the own list by index, because a server that has never been
// started has no id to match. A server missing from the profile is kept, and a profile without a
// server list changes nothing.
void PrivateServerManager::UpdateFromProfile(const std::optional<UserProfile>& profile) {
    if (!profile || !profile->servers) return;
    auto& own = m_servers.ownServers;
    for (const auto& spec : *profile->servers) {
        auto it = std::find_if(own.begin(), own.end(), [&](const Record& r) { return r && r->stat1c.index == spec.index; });
        if (it == own.end()) {
            // The server id and name stay empty here, as the profile entry is not asked for them;
            // ActivateRoutine fills them in when the server first comes online.
            auto r = std::make_shared<PrivateServerInfo>();
            r->stat1c.privateType = spec.privateType;
            r->stat1c.index = spec.index;
            r->stat1c.expireTime = spec.expireTime;
            r->stat1c.signature = spec.signature;
            r->stat1c.loginCode = spec.loginCode;
            own.push_back(std::move(r));
        } else {
            // Only these four members are overwritten, so the id and name learned from an earlier
            // start are kept.
            auto& s = (*it)->stat1c;
            s.privateType = spec.privateType;
            s.expireTime = spec.expireTime;
            s.signature = spec.signature;
            s.loginCode = spec.loginCode;
        }
    }
    // New records were appended in profile order, so the list is put back into index order: 0 and
    // 2 followed by a new 1 become 0, 1, 2.
    std::stable_sort(own.begin(), own.end(),
                     [](const Record& a, const Record& b) { return a->stat1c.index < b->stat1c.index; });
    SaveServersToDisk();
}

// Starts from an empty registry, so missing or unreadable text leaves it empty rather than half
// filled.
void PrivateServerManager::LoadServersFromDisk() {
    m_servers = RegisteredServers{};
    const std::string text = engine::Engine::Current().prefs().GetString(kJsonDataTag, "");
    if (text.empty()) return;
    try {
        // The last argument turns off parse exceptions; malformed text comes back as a discarded
        // value and is tested for on the next line.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return;
        RegisteredServers loaded;
        loaded.ownServers = RecordsOf(j, "ownServers");
        loaded.otherServers = RecordsOf(j, "otherServers");
        if (auto it = j.find("ownSettings"); it != j.end() && it->is_array())
            for (const auto& e : *it) {
                if (!e.is_object()) continue;
                auto s = std::make_shared<OwnServerSettings>();
                s->serverId = TextOf(e, "serverId");
                s->liveSettings = SettingsOf(e, "liveSettings");
                s->pendSettings = SettingsOf(e, "pendSettings");
                loaded.ownSettings.push_back(std::move(s));
            }
        // Everything is read into a local registry first and moved over only when complete, so an
        // exception on the way cannot leave a mixture.
        m_servers = std::move(loaded);
    } catch (...) {
        m_servers = RegisteredServers{};
    }
}

// Rewrites the whole registry under one key, the layout LoadServersFromDisk expects. Callers avoid
// needless writes by calling it only after a real change.
void PrivateServerManager::SaveServersToDisk() {
    nlohmann::ordered_json j;
    for (auto [key, list] : {std::pair{"ownServers", &m_servers.ownServers}, std::pair{"otherServers", &m_servers.otherServers}}) {
        auto a = nlohmann::ordered_json::array();
        // A null record is written as a default one, so the stored array keeps the length and
        // positions of the list.
        for (auto& r : *list) a.push_back(nlohmann::ordered_json{{"stat1c", StaticJson(r ? r->stat1c : PrivateServerStatic{})}});
        j[key] = std::move(a);
    }
    auto settings = nlohmann::ordered_json::array();
    for (auto& s : m_servers.ownSettings) {
        nlohmann::ordered_json e;
        e["serverId"] = s->serverId;
        e["liveSettings"] = SettingsJson(s->liveSettings);
        e["pendSettings"] = SettingsJson(s->pendSettings);
        settings.push_back(std::move(e));
    }
    j["ownSettings"] = std::move(settings);
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(kJsonDataTag, j.dump());
    prefs.Save();
}

// ---- game options

std::shared_ptr<PrivateServerManager::OwnServerSettings> PrivateServerManager::GetOrCreateOwnServerSettings(
    const std::string& serverId, bool allowCreate) {
    // An own server that has not been started yet has no id. Without this check such servers would
    // all share one entry under the empty id.
    if (serverId.empty()) return nullptr;
    for (auto& s : m_servers.ownSettings)
        if (s->serverId == serverId) return s;
    if (!allowCreate) return nullptr;
    auto s = std::make_shared<OwnServerSettings>();
    s->serverId = serverId;
    // The new entry exists only in memory at this point; saving is left to the caller, which first
    // fills it in.
    m_servers.ownSettings.push_back(s);
    return s;
}

// Gives the pending difference, not the full settings; ActivateOwnPrivateServer sends it with the
// start request.
std::optional<PrivateServerSettings> PrivateServerManager::GetOwnSettingOverrides(const std::string& serverId) {
    auto s = GetOrCreateOwnServerSettings(serverId, false);
    return s ? s->pendSettings : std::nullopt;
}

// A server with a settings entry is expected to run with its last known live settings plus the
// pending change. Without an entry, as for a friend's server, the settings in its last status are
// used if there are any.
std::optional<PrivateServerSettings> PrivateServerManager::GetExpectedServerSettings(const Record& record) {
    if (!record || !record->isComplete()) return std::nullopt;
    if (auto s = GetOrCreateOwnServerSettings(record->stat1c.serverId, false))
        return PrivateServerSettings::CreateByAdd(s->liveSettings, s->pendSettings);
    if (record->dynamic && record->dynamic->status) return record->dynamic->status->settings;
    return std::nullopt;
}

// Stores the wish as a difference from the live settings, which GetExpectedServerSettings adds
// back. An unchanged wish causes no write to disk.
void PrivateServerManager::SetExpectedServerSettings(const Record& record,
                                                     const std::optional<PrivateServerSettings>& settings) {
    if (!record || !record->isComplete() || !settings) return;
    auto entry = GetOrCreateOwnServerSettings(record->stat1c.serverId, true);
    if (PrivateServerSettings::Equals(settings, entry->liveSettings)) {
        // The wish equals what already runs, so nothing may stay pending; a save is needed only if
        // something was.
        if (!entry->pendSettings) return;
        entry->pendSettings.reset();
        SaveServersToDisk();
        return;
    }
    std::optional<PrivateServerSettings> pending = PrivateServerSettings::CreateBySub(settings, entry->liveSettings);
    // Six zeros are the stored form of none, so dropping them here keeps the entry in memory equal
    // to what a reload would give.
    if (pending->isAllZero()) pending.reset();
    if (pending == entry->pendSettings) return;
    entry->pendSettings = pending;
    SaveServersToDisk();
}

void PrivateServerManager::UpdateServerLiveSettings(const Record& record, const PrivateServerSettings& settings) {
    if (!record) return;
    auto entry = GetOrCreateOwnServerSettings(record->stat1c.serverId, true);
    if (!entry) return;
    if (PrivateServerSettings::Equals(settings, entry->liveSettings)) return;
    // Must be computed before liveSettings is overwritten, because it needs the old live settings
    // that the pending difference was made against.
    const PrivateServerSettings expected = PrivateServerSettings::CreateByAdd(entry->liveSettings, entry->pendSettings);
    entry->liveSettings = settings;
    // The server now runs with what was asked for, so the change is done. Keeping the difference
    // would apply it a second time on top of the new live settings.
    if (expected == settings) entry->pendSettings.reset();
    engine::LogInfo("Update Private Server's Live Settings. Save to disk.");
    SaveServersToDisk();
}

// ---- root service

std::string PrivateServerManager::GetLastAccessedUrl(const std::string& uri) {
    const auto schemeEnd = uri.find("://");
    if (schemeEnd == std::string::npos) return uri;
    const std::string scheme = uri.substr(0, schemeEnd);
    const size_t start = schemeEnd + 3;
    size_t end = uri.find_first_of("/?#", start);
    std::string authority = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Drops a user name and password before the host, so they are not carried into later requests
    // or the log line in Sent.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority, port;
    const auto close = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A bracketed IPv6 host contains colons itself, so a colon starts the port only when it stands
    // after the closing bracket.
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (port.empty()) port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    return scheme + "://" + host + ":" + port;
}

// The override wins over the signed-in account. With neither, both parts are empty texts and the
// request is still built.
std::pair<std::string, std::string> PrivateServerManager::Account() {
    if (s_accountOverride) return *s_accountOverride;
    auto* account = AccountManager::singleton();
    if (!account) return {};
    return {account->userUid().value_or(""), account->userPwd().value_or("")};
}

// Tells whether the caller may send. An empty context is created in the caller's own variable,
// with the account and root address filled in; an existing one is only tested and keeps the
// account it was made with. It does not set inProgress; the caller does that once its other fields
// are filled.
bool PrivateServerManager::Acquire(Context& context) {
    if (context) return !context->inProgress;
    context = std::make_shared<PrivateServerRequestContext>();
    std::tie(context->uuid, context->passwd) = Account();
    context->baseUrl = kRootProxyUrl();
    return true;
}

// The wait refers to the request by pointer, so the request must outlive it. The routines ensure
// this by holding it in a local variable across the co_await.
engine::WaitAwaitable PrivateServerManager::Sent(const PrivateServerRequestContext& c, const RootServiceRequest& r) {
    engine::LogInfo("Use URL: " + c.baseUrl + " to send " + r.className() + " to");
    return engine::While([request = &r] { return request->keepWaiting(); });
}

// The body is logged only when a reply arrived but could not be parsed, and then in its redacted
// form.
bool PrivateServerManager::Failed(const RootServiceRequest& r) {
    if (!r.anyException()) return false;
    if (r.unparsable()) engine::LogError("Exception caught. response string is: " + r.redactedBody());
    return true;
}

// Unlike the other record requests, this one leaves baseUrl alone, so polling stays with the
// address that answered last. StatusRoutine falls back to the root when that address fails or says
// offline. The record needs its live half beforehand, since the login hash comes from it.
bool PrivateServerManager::UpdatePrivateServerStatus(const Record& record, Context& context, float delaySeconds,
                                                     ResultCallback cb) {
    if (!record || !record->dynamic || !Acquire(context)) return false;
    context->serverId = record->stat1c.serverId;
    context->loginCode = record->stat1c.loginCode;
    context->loginHash = record->dynamic->loginHash;
    context->inProgress = true;
    StartRoutine(StatusRoutine(record, context, delaySeconds, std::move(cb)));
    return true;
}

// Record, context and callback are taken by value because the routine outlives the call that
// started it. Nothing is written to the record until the answer has been read completely.
engine::Routine PrivateServerManager::StatusRoutine(Record record, Context ctx, float delay, ResultCallback cb) {
    ctx->inProgress = true;
    if (delay > 0) co_await engine::Seconds(delay);
    auto req = GetPrivateServerInfoRequest::Make(*ctx);
    co_await Sent(*ctx, *req);
    const std::string root = kRootProxyUrl();
    bool toRoot = false;
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Success;
    EPrivateServerOnline online = EPrivateServerOnline::Offline;
    std::optional<GameServerInfo> status;
    try {
        if (Failed(*req)) {
            // The root itself failed, so there is nowhere further to turn and the failure is
            // reported.
            if (ctx->baseUrl == root) {
                result = EPrivateServerRequestResult::Failure_exception;
            } else {
                engine::LogInfo("Get exception: " + req->safeExceptionMsg() +
                                " in sending GetPrivateServerInfoRequest. So switch to root.");
                throw TurnToRootProxy{};
            }
        } else {
            const auto& reply = req->response();
            // An offline answer counts only when it comes from the root; the address used so far
            // may simply no longer be in charge of the server.
            if (reply.online == 0 && ctx->baseUrl != root) {
                engine::LogInfo("Server is offline in the response from " + ctx->baseUrl + ". So switch to root.");
                throw TurnToRootProxy{};
            }
            auto live = ReadLive(reply.online, reply.status, &ctx->loginCode);
            result = live.result;
            online = live.online;
            status = std::move(live.status);
            // Remembered for the next poll, which then goes straight to the address that answered.
            ctx->baseUrl = GetLastAccessedUrl(req->responseUri());
        }
    } catch (const TurnToRootProxy&) {
        toRoot = true;
    }
    if (toRoot) {
        engine::LogInfo("Revert to base url " + root + " for GetPrivateServerInfoRequest");
        // The second round finds baseUrl equal to the root and so ends there, provided the root
        // setting has not changed meanwhile. The context stays in progress between the two rounds,
        // and the callback moves along so that it runs once.
        ctx->baseUrl = root;
        StartRoutine(StatusRoutine(record, ctx, 0, std::move(cb)));
        co_return;
    }
    ctx->inProgress = false;
    // A failed poll leaves the record's last known state as it was; only the callback hears of the
    // failure.
    if (result == EPrivateServerRequestResult::Success) {
        record->dynamic->online = online;
        record->dynamic->status = status;
        if (online == EPrivateServerOnline::Online) {
            if (IsOwnServer(record->stat1c.serverId) && status->settings) UpdateServerLiveSettings(record, *status->settings);
            const std::string name = status->name.value_or("");
            // The name is saved only when it differs, otherwise a poll repeated every few seconds
            // would write to disk each time.
            if (record->stat1c.serverName != name) {
                PrivateServerStatic renamed = record->stat1c;
                renamed.serverName = name;
                UpdateServerStatic(record, renamed);
            }
        }
    }
    if (cb) cb(result);
}

// Obtains the login hash that a later status poll or guest start copies from the record, so it
// comes before them. It goes to the root each time.
bool PrivateServerManager::RetrievePrivateServerLoginInfo(const Record& record, Context& context, float delaySeconds,
                                                          ResultCallback cb) {
    if (!record || !Acquire(context)) return false;
    context->serverId = record->stat1c.serverId;
    context->privateType = record->stat1c.privateType;
    context->loginCode = record->stat1c.loginCode;
    context->baseUrl = kRootProxyUrl();
    context->inProgress = true;
    StartRoutine(LoginInfoRoutine(record, context, delaySeconds, record->stat1c.ownerUid, std::move(cb)));
    return true;
}

// The owner's uid is passed separately as a copy taken at the call, so a change to the record
// during the delay does not alter the request.
engine::Routine PrivateServerManager::LoginInfoRoutine(Record record, Context ctx, float delay, std::string ownerUid,
                                                       ResultCallback cb) {
    ctx->inProgress = true;
    if (delay > 0) co_await engine::Seconds(delay);
    auto req = GetOrRegisterLoginInfoRequest::Make(*ctx, ownerUid);
    co_await Sent(*ctx, *req);
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Failure_exception;
    int players = 0;
    std::string hash;
    if (!Failed(*req)) {
        const auto& reply = req->response();
        switch (reply.code) {
            case 0:
                result = EPrivateServerRequestResult::Success;
                players = reply.players;
                hash = reply.loginHash;
                break;
            case 1: result = EPrivateServerRequestResult::Failure_invalidTarget; break;
            case 2: result = EPrivateServerRequestResult::Failure_invalidLogin; break;
            case 3:
                result = EPrivateServerRequestResult::Failure_registerFull;
                // A refusal for lack of room still tells the number of registered players; it is
                // stored below while the earlier login hash is kept.
                players = reply.players;
                break;
            default: result = EPrivateServerRequestResult::Success; break;
        }
    }
    ctx->inProgress = false;
    // The live half may be absent; then the answer reaches only the callback.
    if (record->dynamic) {
        if (result == EPrivateServerRequestResult::Success) {
            record->dynamic->loginHash = hash;
            record->dynamic->registered = players;
        } else if (result == EPrivateServerRequestResult::Failure_registerFull) {
            record->dynamic->registered = players;
        }
    }
    if (cb) cb(result);
}

bool PrivateServerManager::ActivateOwnPrivateServer(const Record& record, bool cleanMap, bool resetLoginCode,
                                                    const std::string& nameOverride, Context& context,
                                                    float delaySeconds, ResultCallback cb) {
    if (!record || !Acquire(context)) return false;
    const auto& s = record->stat1c;
    context->privateType = s.privateType;
    context->index = s.index;
    context->expireTime = s.expireTime;
    context->signature = s.signature;
    context->reset = resetLoginCode;
    context->cleanMap = cleanMap;
    // Sent as base64, and left empty when no new name was given.
    context->serverName = nameOverride.empty() ? std::string() : engine::Base64Encode(nameOverride);
    // Looked up by server id, so a server never started has no overrides.
    context->settings = GetOwnSettingOverrides(s.serverId);
    context->baseUrl = kRootProxyUrl();
    context->inProgress = true;
    StartRoutine(ActivateRoutine(record, context, delaySeconds, std::move(cb)));
    return true;
}

engine::Routine PrivateServerManager::ActivateRoutine(Record record, Context ctx, float delay, ResultCallback cb) {
    ctx->inProgress = true;
    if (delay > 0) co_await engine::Seconds(delay);
    auto req = ActivatePrivateServerRequest::Make(*ctx);
    co_await Sent(*ctx, *req);
    const std::string root = kRootProxyUrl();
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Success;
    EPrivateServerOnline online = EPrivateServerOnline::Offline;
    std::optional<GameServerInfo> status;
    std::string hash;
    if (Failed(*req)) {
        // The caller has just set baseUrl to the root, so this retry happens only if the root
        // setting changed while the request was under way.
        if (ctx->baseUrl != root) {
            engine::LogInfo("Revert to base url " + root + " for ActivatePrivateServerRequest");
            ctx->baseUrl = root;
            StartRoutine(ActivateRoutine(record, ctx, 0, std::move(cb)));
            co_return;
        }
        result = EPrivateServerRequestResult::Failure_exception;
    } else {
        const auto& reply = req->response();
        auto live = ReadLive(reply.online, reply.status, nullptr);
        online = live.online;
        status = std::move(live.status);
        if (online == EPrivateServerOnline::Online) hash = reply.loginHash;
        // A refusal in the reply takes precedence; ReadLive alone would report such a server as
        // merely offline, with Success.
        result = StartRefusal(reply.online, false).value_or(live.result);
        ctx->baseUrl = GetLastAccessedUrl(req->responseUri());
    }
    ctx->inProgress = false;
    if (result == EPrivateServerRequestResult::Success && record->dynamic) {
        record->dynamic->online = online;
        record->dynamic->status = status;
        // A hash belongs to a running server, so it is cleared while the server is only being
        // prepared.
        record->dynamic->loginHash = online == EPrivateServerOnline::Online ? hash : std::string();
        if (online == EPrivateServerOnline::Online) {
            // The id, login code and name come from the running server, while type, index, expiry
            // and signature are carried over from the record. This is how a first start gives an
            // own server its id.
            PrivateServerStatic now;
            now.serverId = status->serverId.value_or("");
            now.privateType = record->stat1c.privateType;
            now.loginCode = status->loginCode.value_or("");
            now.serverName = status->name.value_or("");
            now.index = record->stat1c.index;
            now.expireTime = record->stat1c.expireTime;
            now.signature = record->stat1c.signature;
            // Must come before the live settings are stored: they are filed under the record's
            // server id, which is still empty on a first start.
            if (!now.Equals(record->stat1c)) UpdateServerStatic(record, now);
            if (status->settings) UpdateServerLiveSettings(record, *status->settings);
        }
    }
    if (cb) cb(result);
}

bool PrivateServerManager::ActivateFriendPrivateServer(const Record& record, Context& context, float delaySeconds,
                                                       ResultCallback cb) {
    if (!record || (context && context->inProgress)) return false;
    // Tested before Acquire, so a refused call does not leave a newly made context in the caller's
    // variable.
    if (record->stat1c.ownerUid.empty()) {
        engine::LogError("Owner uid for friend private server: " + record->stat1c.serverId + " is empty.");
        return false;
    }
    if (!Acquire(context)) return false;
    context->serverId = record->stat1c.serverId;
    context->loginCode = record->stat1c.loginCode;
    // May be empty when no login information has been fetched; the start is sent all the same.
    context->loginHash = record->dynamic ? record->dynamic->loginHash : std::string();
    context->baseUrl = kRootProxyUrl();
    context->inProgress = true;
    StartRoutine(GuestActivateRoutine(record, context, delaySeconds, record->stat1c.ownerUid, std::move(cb)));
    return true;
}

engine::Routine PrivateServerManager::GuestActivateRoutine(Record record, Context ctx, float delay,
                                                           std::string ownerUid, ResultCallback cb) {
    ctx->inProgress = true;
    if (delay > 0) co_await engine::Seconds(delay);
    auto req = GuestActivateServerRequest::Make(*ctx, ownerUid);
    co_await Sent(*ctx, *req);
    const std::string root = kRootProxyUrl();
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Success;
    EPrivateServerOnline online = EPrivateServerOnline::Offline;
    std::optional<GameServerInfo> status;
    if (Failed(*req)) {
        if (ctx->baseUrl != root) {
            engine::LogInfo("Revert to base url " + root + " for GuestActivateServerRequest");
            ctx->baseUrl = root;
            StartRoutine(GuestActivateRoutine(record, ctx, 0, req->ownerUID(), std::move(cb)));
            co_return;
        }
        result = EPrivateServerRequestResult::Failure_exception;
    } else {
        const auto& reply = req->response();
        // The invitation's code is matched here, so a running server whose code has changed gives
        // an invalid login even without reply 5.
        auto live = ReadLive(reply.online, reply.status, &ctx->loginCode);
        online = live.online;
        status = std::move(live.status);
        result = StartRefusal(reply.online, true).value_or(live.result);
        ctx->baseUrl = GetLastAccessedUrl(req->responseUri());
    }
    ctx->inProgress = false;
    // Neither the login hash nor the static data is touched, unlike after an own start; the
    // friend's record keeps what the invitation gave it.
    if (result == EPrivateServerRequestResult::Success && record->dynamic) {
        record->dynamic->online = online;
        record->dynamic->status = status;
    }
    if (cb) cb(result);
}

// The record only supplies the data for the request and is not changed by the answer; the row
// learns of the stopped server from a later status poll.
bool PrivateServerManager::ShutdownOwnPrivateServer(const Record& record, Context& context, float delaySeconds,
                                                    ShutdownCallback cb) {
    if (!record || !Acquire(context)) return false;
    const auto& s = record->stat1c;
    context->privateType = s.privateType;
    context->index = s.index;
    context->expireTime = s.expireTime;
    context->signature = s.signature;
    context->baseUrl = kRootProxyUrl();
    context->inProgress = true;
    StartRoutine(ShutdownRoutine(context, delaySeconds, std::move(cb)));
    return true;
}

// The callback gets two values: result tells whether the service answered, success what it
// answered. A refused shutdown is thus Success with false, and a failed request Failure_exception
// with false.
engine::Routine PrivateServerManager::ShutdownRoutine(Context ctx, float delay, ShutdownCallback cb) {
    ctx->inProgress = true;
    if (delay > 0) co_await engine::Seconds(delay);
    auto req = ShutdownPrivateServerRequest::Make(*ctx);
    co_await Sent(*ctx, *req);
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Failure_exception;
    bool success = false;
    if (!Failed(*req)) {
        ctx->baseUrl = GetLastAccessedUrl(req->responseUri());
        result = EPrivateServerRequestResult::Success;
        success = req->response().success;
    }
    ctx->inProgress = false;
    if (cb) cb(result, success);
}

// Concerns the service as a whole, so it takes no record. On failure the callback gets 0 players,
// and must look at the result to tell that from an empty service.
bool PrivateServerManager::RetrieveTotalOnlinePlayers(Context& context, PlayersCallback cb) {
    if (!Acquire(context)) return false;
    context->baseUrl = kRootProxyUrl();
    context->inProgress = true;
    StartRoutine(SummaryRoutine(context, std::move(cb)));
    return true;
}

engine::Routine PrivateServerManager::SummaryRoutine(Context ctx, PlayersCallback cb) {
    ctx->inProgress = true;
    auto req = GetSystemSummaryRequest::Make(*ctx);
    co_await Sent(*ctx, *req);
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Failure_exception;
    int players = 0;
    if (!Failed(*req)) {
        ctx->baseUrl = GetLastAccessedUrl(req->responseUri());
        result = EPrivateServerRequestResult::Success;
        players = req->response().players;
    }
    ctx->inProgress = false;
    if (cb) cb(result, players);
}

// Makes a new context for each call, so it is never refused and does not block the rows' own
// requests. The routine's copy keeps the context alive after this method returns.
void PrivateServerManager::RetrieveOwnedPrivateServers(ProfileCallback cb) {
    Context context;
    Acquire(context);
    context->inProgress = true;
    StartRoutine(ProfileRoutine(context, std::move(cb)));
}

engine::Routine PrivateServerManager::ProfileRoutine(Context ctx, ProfileCallback cb) {
    ctx->inProgress = true;
    auto req = GetUserProfileRequest::Make(*ctx);
    co_await Sent(*ctx, *req);
    EPrivateServerRequestResult result = EPrivateServerRequestResult::Failure_exception;
    std::optional<UserProfile> profile;
    if (!Failed(*req)) {
        result = EPrivateServerRequestResult::Success;
        // An account without a profile is a valid answer: the result is Success with no profile,
        // the registry stays as it is, and the first sync still counts as done.
        if (req->response().found) profile = req->response().profile;
    }
    ctx->inProgress = false;
    if (result == EPrivateServerRequestResult::Success) {
        UpdateFromProfile(profile);
        m_firstSyncWithServerDone = true;
    }
    // The registry was merged before this, so the callback already finds the new servers there;
    // the profile can be moved out because nothing here needs it any more.
    if (cb) cb(result, std::move(profile));
}

}  // namespace game
