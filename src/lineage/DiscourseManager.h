#pragma once
// The family board's forum client: REST requests over HTTPS (the pinned server keys of every TLS request),
// basic authorization from the player account (computed once, never logged), 10-second time-outs; each
// returns a promise of the reply, resolved for an HTTP error status too, rejected on a network failure or a
// time-out. It keeps the map from a family's topic slug to the service's topic id.
//
// Its status, which the lobby reads to decide whether the board is offered at all, becomes Failure in its
// start step and nothing changes it: the board is switched off. Success is reached only through the health
// check, which nothing starts; the requests themselves work whatever the status.
//
// Settings: "ForumServiceHost" (the service's host name), "ForumServicePort" (443), "ForumServiceAddress"
// (when set, the address the host is resolved to, without a name lookup).
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Routine.h"
#include "lineage/LifeLog.h"
#include "lineage/RestPromise.h"

namespace game {

class DiscourseManager : public Singleton<DiscourseManager, SingletonRule::FirstAwakeKept> {
public:
    enum class EStatus { Processing = 0, Success = 1, Failure = 2 };
    static constexpr int kRequestTimeoutSeconds = 10;
    static constexpr const char* kHostSetting = "ForumServiceHost";
    static constexpr const char* kPortSetting = "ForumServicePort";
    static constexpr const char* kAddressSetting = "ForumServiceAddress";
    static constexpr const char* kDefaultHost = "forum-service.hearthgrid.invalid";

    EStatus Status() const { return m_status; }
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The slug of a family's topic: the first ancestor's id, "-", the server id ("5210-myserver").
    static std::string TopicSlug(int eveId, const std::string& serverId) {
        return std::to_string(eveId) + "-" + serverId;
    }
    // The player ids of the lives that posted in a topic: refused without a request in this client.
    static std::shared_ptr<RestPromise> GetTopicPosters(const std::string& lazyTopicId);

    std::shared_ptr<RestPromise> HealthCheckPromise();
    std::shared_ptr<RestPromise> LikePostPromise(int postId);
    std::shared_ptr<RestPromise> CommentOnTopicPromise(const std::string& topicId, const std::string& message,
                                                       const LifeLog& log);
    std::shared_ptr<RestPromise> GetTopicPromise(const std::string& topicIdOrSlug);
    std::shared_ptr<RestPromise> GetTopicPromise(int topicId) { return GetTopicPromise(std::to_string(topicId)); }
    // Throws "chunkIds cannot be empty" for an empty list.
    std::shared_ptr<RestPromise> GetTopicChunkPromise(int topicId, const std::vector<int>& chunkIds);
    std::shared_ptr<RestPromise> GetTopicByLifeIdsPromise(const std::vector<LifeLog>& lifeLogs);
    // Throws "lifelogs cannot be empty" for an empty list.
    std::shared_ptr<RestPromise> GetTopicByLifeIdsPromise(const std::string& topicId, const std::vector<LifeLog>& lifeLogs);
    std::shared_ptr<RestPromise> DeletePostPromise(int postId);
    std::shared_ptr<RestPromise> FlagPostPromise(int postId);

    void HealthCheckResponseHandler(const RestReply& reply);
    void HealthCheckErrorHandler(const std::string& reason);

    std::string ConvertTopicId(const std::string& slug) const;
    static void UpdateTopicIdMapping(const std::string& topicSlug, int id);
    // "Basic " + base64 of "uid:password" of the account; made once (again only while it is empty).
    static std::string basicAuth();
    // Where the account's id and password come from (the account manager unless set).
    using Credentials = std::function<std::pair<std::string, std::string>()>;
    void SetCredentials(Credentials credentials) {
        m_credentials = std::move(credentials);
        m_basicAuth.clear();
    }
    // "https://HOST:PORT" of the service.
    static std::string BaseAddress();

private:
    struct Done;
    std::shared_ptr<RestPromise> Send(const std::string& method, const std::string& pathAndQuery,
                                      std::optional<std::string> body, bool authorized, bool logged);
    engine::Routine WaitForAccountThenSucceed();

    EStatus m_status = EStatus::Processing;
    std::map<std::string, int> m_topicSlugToIntIdMap;
    std::string m_basicAuth;
    Credentials m_credentials;
    std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::shared_ptr<Done>>> m_done = std::make_shared<std::vector<std::shared_ptr<Done>>>();
    std::vector<std::shared_ptr<Done>> m_pending;
};

}  // namespace game
