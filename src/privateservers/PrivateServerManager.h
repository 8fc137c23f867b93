#pragma once
// The registry of the user's private servers: the own servers (as the root service lists them in the user's
// profile), the friend servers (added from invitations) and the game-option overrides of own servers, stored
// as JSON under the preference "RegisteredServersJsonData"; and the client of the private-server root service,
// one operation per request kind, each on the caller's request context (one request at a time per context),
// calling back once on the main thread.
//
// The root address is the setting "PrivateServerRoot" (scheme, host and port, no trailing slash).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "core/services/PrivateServerSettings.h"
#include "engine/Routine.h"
#include "privateservers/PrivateServerInfo.h"
#include "privateservers/PrivateServerRequestContext.h"

namespace game {

class RootServiceRequest;

class PrivateServerManager : public Singleton<PrivateServerManager, SingletonRule::FirstAwakeKept> {
public:
    static constexpr const char* kJsonDataTag = "RegisteredServersJsonData";
    static constexpr const char* kRootSetting = "PrivateServerRoot";
    static constexpr const char* kDefaultRootProxyUrl = "https://root.hearthgrid.invalid:7600";

    enum class EAddFriendPrivateServerResult {
        Success = 0,
        Failure_OwnServer = 1,
        Failure_AlreadyAdded = 2,
        Failure_NotEligible = 3,
        Failure_InvalidParam = 4
    };

    struct OwnServerSettings {
        std::string serverId;
        std::optional<PrivateServerSettings> liveSettings;
        std::optional<PrivateServerSettings> pendSettings;
    };
    struct RegisteredServers {
        std::vector<std::shared_ptr<PrivateServerInfo>> ownServers;
        std::vector<std::shared_ptr<PrivateServerInfo>> otherServers;
        std::vector<std::shared_ptr<OwnServerSettings>> ownSettings;
    };

    using Record = std::shared_ptr<PrivateServerInfo>;
    using Context = std::shared_ptr<PrivateServerRequestContext>;
    using ResultCallback = std::function<void(EPrivateServerRequestResult)>;
    using ShutdownCallback = std::function<void(EPrivateServerRequestResult, bool)>;
    using PlayersCallback = std::function<void(EPrivateServerRequestResult, int)>;
    using ProfileCallback = std::function<void(EPrivateServerRequestResult, std::optional<UserProfile>)>;

    // The root address (the setting, else the built-in host).
    static std::string kRootProxyUrl();

    // ---- registry
    const std::vector<Record>& ownServers() const { return m_servers.ownServers; }
    const std::vector<Record>& friendServers() const { return m_servers.otherServers; }
    bool firstSyncWithServerDone() const { return m_firstSyncWithServerDone; }
    bool hasAnyValidPrivateServer() const;
    bool hasAnyValidNormalFriendServer() const;
    // Strict: a server is still valid at its exact expiry second.
    static bool HasExpired(int64_t expireTime);
    static bool IsSame(const Record& record, const std::string& serverId) { return record && record->stat1c.serverId == serverId; }
    bool IsOwnServer(const std::string& serverId) const;
    Record FindServerInfo(const std::string& serverId) const;
    // The found record's status while it is Online; none otherwise.
    std::optional<GameServerInfo> FindGameServerInfo(const std::string& serverId) const;
    EAddFriendPrivateServerResult AddFriendPrivateServer(const PrivateServerStatic& invitation);
    void RemoveFriendServer(const std::string& serverId);
    static bool RemoveFromList(std::vector<Record>& list, const std::string& serverId);
    void UpdateServerStatic(const Record& record, const PrivateServerStatic& value);
    void UpdateFromProfile(const std::optional<UserProfile>& profile);
    void LoadServersFromDisk();
    void SaveServersToDisk();

    // ---- game options of own servers
    std::shared_ptr<OwnServerSettings> GetOrCreateOwnServerSettings(const std::string& serverId, bool allowCreate);
    std::optional<PrivateServerSettings> GetOwnSettingOverrides(const std::string& serverId);
    std::optional<PrivateServerSettings> GetExpectedServerSettings(const Record& record);
    void SetExpectedServerSettings(const Record& record, const std::optional<PrivateServerSettings>& settings);
    void UpdateServerLiveSettings(const Record& record, const PrivateServerSettings& settings);

    // ---- the root service: false when refused (nothing sent, no callback), else exactly one callback later
    bool UpdatePrivateServerStatus(const Record& record, Context& context, float delaySeconds, ResultCallback cb);
    bool RetrievePrivateServerLoginInfo(const Record& record, Context& context, float delaySeconds, ResultCallback cb);
    bool ActivateOwnPrivateServer(const Record& record, bool cleanMap, bool resetLoginCode, const std::string& nameOverride,
                                  Context& context, float delaySeconds, ResultCallback cb);
    bool ActivateFriendPrivateServer(const Record& record, Context& context, float delaySeconds, ResultCallback cb);
    bool ShutdownOwnPrivateServer(const Record& record, Context& context, float delaySeconds, ShutdownCallback cb);
    bool RetrieveTotalOnlinePlayers(Context& context, PlayersCallback cb);
    // Always a new context of its own; merges the profile and marks the first sync on success.
    void RetrieveOwnedPrivateServers(ProfileCallback cb);

    // scheme "://" host ":" port of an address (the scheme's default port when it names none).
    static std::string GetLastAccessedUrl(const std::string& uri);

    // The account new contexts speak for when there is no AccountManager (tests and tools); none: the account's.
    static void SetAccountOverride(std::optional<std::pair<std::string, std::string>> uidAndPassword) {
        s_accountOverride = std::move(uidAndPassword);
    }

    // The account (id, password) the root-service requests speak for: the override, else the account's.
    static std::pair<std::string, std::string> Account();

    void AwakeInstance() override;

private:
    // The status routine's diversion to the root address.
    struct TurnToRootProxy {};

    bool Acquire(Context& context);
    // Logs where the request goes; the wait for its reply.
    static engine::WaitAwaitable Sent(const PrivateServerRequestContext& c, const RootServiceRequest& r);
    // Logs the unparsable reply; true when the request failed.
    static bool Failed(const RootServiceRequest& r);

    engine::Routine StatusRoutine(Record record, Context context, float delay, ResultCallback cb);
    engine::Routine LoginInfoRoutine(Record record, Context context, float delay, std::string ownerUid, ResultCallback cb);
    engine::Routine ActivateRoutine(Record record, Context context, float delay, ResultCallback cb);
    engine::Routine GuestActivateRoutine(Record record, Context context, float delay, std::string ownerUid,
                                         ResultCallback cb);
    engine::Routine ShutdownRoutine(Context context, float delay, ShutdownCallback cb);
    engine::Routine SummaryRoutine(Context context, PlayersCallback cb);
    engine::Routine ProfileRoutine(Context context, ProfileCallback cb);

    static inline std::optional<std::pair<std::string, std::string>> s_accountOverride;
    RegisteredServers m_servers;
    bool m_firstSyncWithServerDone = false;
};

}  // namespace game
