/*
 * Sends the forum's REST requests and settles their promises on the main thread. A request method
 * builds a path, and a JSON body where needed, and passes them to Send, which starts the transfer
 * and keeps its record in m_pending. The transfer's callback stores the response and queues the
 * record under the lock; Update empties the queue and resolves or rejects each promise. Topic ids
 * learnt from replies are kept in a map, so later topic requests can use the number in place of
 * the slug.
 */
#include "lineage/DiscourseManager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>

#include "core/services/AccountManager.h"
#include "core/CertificateValidator.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/web/HttpClient.h"
#include "lineage/ForumRecords.h"

namespace game {

// One request: the promise (main thread only) and the outcome the worker leaves for the main thread.
struct DiscourseManager::Done {
    std::shared_ptr<RestPromise> promise;
    std::shared_ptr<engine::HttpTransfer> transfer;
    bool finished = false;  // guarded by the manager's lock
    engine::HttpResponse response;
};

void DiscourseManager::Start() {
    if (!isInstance()) return;
    // The board is switched off in this client.
    m_status = EStatus::Failure;
}

// Aborted requests are not settled here, so their promises get no answer from this manager. A
// callback that comes later finds its weak reference empty or touches only the shared lock and
// queue.
void DiscourseManager::OnDestroy() {
    for (auto& d : m_pending)
        if (d->transfer) d->transfer->Abort();
}

void DiscourseManager::Update() {
    std::vector<std::shared_ptr<Done>> finished;
    {
        std::lock_guard<std::mutex> lock(*m_lock);
        // Swapping the queue out keeps the lock brief and frees it before promise handlers run; a
        // handler may send a new request, and a worker need not wait for it.
        finished.swap(*m_done);
    }
    for (auto& d : finished) {
        // The record leaves m_pending before its promise is settled; the local list still keeps it
        // alive for the rest of this step.
        std::erase(m_pending, d);
        const engine::HttpResponse& r = d->response;
        // An HTTP error such as 404 resolves with its status. A rejected certificate or a time-out
        // rejects even if a status was received.
        if (r.status > 0 && !r.certificateRejected && !r.timedOut)
            d->promise->Resolve({r.status, engine::SanitizeUtf8(r.body)});
        else
            d->promise->Reject(r.error.empty() ? "The request failed." : r.error);
    }
}

std::string DiscourseManager::BaseAddress() {
    auto& prefs = engine::Engine::Current().prefs();
    return "https://" + prefs.GetString(kHostSetting, kDefaultHost) + ":" + std::to_string(prefs.GetInt(kPortSetting, 443));
}

// Credentials set by hand come before the account manager's. The value is cached in the instance
// until SetCredentials clears it; without an instance it is built on each call.
std::string DiscourseManager::basicAuth() {
    auto* self = singleton();
    if (self && !self->m_basicAuth.empty()) return self->m_basicAuth;
    std::string uid, pwd;
    if (self && self->m_credentials) {
        std::tie(uid, pwd) = self->m_credentials();
    } else if (auto* account = AccountManager::singleton()) {
        uid = account->userUid().value_or("");
        pwd = account->userPwd().value_or("");
    }
    std::string value = "Basic " + engine::Base64Encode(uid + ":" + pwd);
    if (self) self->m_basicAuth = value;
    return value;
}

std::shared_ptr<RestPromise> DiscourseManager::Send(const std::string& method, const std::string& pathAndQuery,
                                                    std::optional<std::string> body, bool authorized, bool logged) {
    CertificateValidator::Init();  // the pinned keys of every TLS request
    const std::string address = BaseAddress() + pathAndQuery;
    // The log line holds the method and address only, not the body or the authorization header.
    if (logged) engine::LogInfo("[DiscourseManager] " + method + " " + address);
    engine::HttpRequestOptions o;
    o.url = address;
    o.method = method;
    o.timeoutMs = kRequestTimeoutSeconds * 1000;
    // With no redirects followed, a 3xx status comes back as an ordinary reply for the caller to
    // judge.
    o.maxRedirects = 0;
    if (body) {
        o.body = std::move(body);
        o.headers.push_back("Content-Type: application/json");
    }
    if (authorized) o.headers.push_back("Authorization: " + basicAuth());
    auto& prefs = engine::Engine::Current().prefs();
    // The entry has the form HOST:PORT:ADDRESS and must name the same host and port as
    // BaseAddress, which reads the same settings.
    const std::string resolveTo = prefs.GetString(kAddressSetting, "");
    if (!resolveTo.empty())
        o.resolve.push_back(prefs.GetString(kHostSetting, kDefaultHost) + ":" + std::to_string(prefs.GetInt(kPortSetting, 443)) +
                            ":" + resolveTo);
    auto done = std::make_shared<Done>();
    done->promise = RestPromise::Make();
    // This list holds the owning reference while the request runs. Without it the record would die
    // when Send returns, and the reply would be dropped.
    m_pending.push_back(done);
    // The callback may run on a worker after the manager is gone, so it shares ownership of the
    // lock and queue and does not capture the manager.
    auto lock = m_lock;
    auto queue = m_done;
    // A weak reference avoids a cycle, since the record owns the transfer and the transfer's
    // callback would own the record.
    std::weak_ptr<Done> weak = done;
    // Get is used for POST requests as well; the verb is the one in o.method. The callback leaves
    // the transfer field alone, as this assignment may still be under way.
    done->transfer = engine::GetHttpClient().Get(o, [lock, queue, weak](engine::HttpResponse r) {
        auto d = weak.lock();
        if (!d) return;
        std::lock_guard<std::mutex> guard(*lock);
        d->response = std::move(r);
        d->finished = true;
        queue->push_back(d);
    });
    return done->promise;
}

std::shared_ptr<RestPromise> DiscourseManager::GetTopicPosters(const std::string&) {
    return RestPromise::Rejected("Disabled for now.");
}

std::shared_ptr<RestPromise> DiscourseManager::HealthCheckPromise() {
    return Send("GET", "/admin/healthcheck", std::nullopt, false, true);
}

std::shared_ptr<RestPromise> DiscourseManager::LikePostPromise(int postId) {
    nlohmann::ordered_json body;
    body["id"] = postId;
    body["title"] = "";
    return Send("POST", "/discourse/likePost/v1", body.dump(), true, false);
}

std::shared_ptr<RestPromise> DiscourseManager::CommentOnTopicPromise(const std::string& topicId, const std::string& message,
                                                                     const LifeLog& log) {
    nlohmann::ordered_json body;
    body["message"] = message;
    body["topicId"] = topicId;
    // Dumping and parsing again converts the log's JSON to the ordered type, so it is nested as
    // JSON and not sent as a quoted string.
    body["lifeLog"] = nlohmann::ordered_json::parse(log.ToJson().dump());
    return Send("POST", "/discourse/post/v1", body.dump(), true, false);
}

std::shared_ptr<RestPromise> DiscourseManager::GetTopicPromise(const std::string& topicIdOrSlug) {
    // If "5210-myserver" is mapped to 42 the path ends in "42"; an unmapped slug is sent escaped,
    // as it is.
    return Send("GET", "/discourse/topic/v1/" + engine::UrlEscape(ConvertTopicId(topicIdOrSlug)), std::nullopt, true, true);
}

std::shared_ptr<RestPromise> DiscourseManager::GetTopicChunkPromise(int topicId, const std::vector<int>& chunkIds) {
    if (chunkIds.empty()) throw std::invalid_argument("chunkIds cannot be empty");
    std::string query;
    // The ids 3 and 8 become "post_ids=3&post_ids=8".
    for (size_t i = 0; i < chunkIds.size(); ++i) query += (i ? "&" : "") + std::string("post_ids=") + std::to_string(chunkIds[i]);
    return Send("GET", "/discourse/topicChunk/v1/" + std::to_string(topicId) + "?" + query, std::nullopt, true, true);
}

std::shared_ptr<RestPromise> DiscourseManager::GetTopicByLifeIdsPromise(const std::vector<LifeLog>& lifeLogs) {
    // An empty list gives a rejected promise here, while the overload with a topic id throws. The
    // first life alone decides the topic's slug.
    if (lifeLogs.empty()) return RestPromise::Rejected("Lifelogs cannot be empty");
    return GetTopicByLifeIdsPromise(TopicSlug(lifeLogs.front().eveId, lifeLogs.front().serverId), lifeLogs);
}

std::shared_ptr<RestPromise> DiscourseManager::GetTopicByLifeIdsPromise(const std::string& topicId,
                                                                        const std::vector<LifeLog>& lifeLogs) {
    if (lifeLogs.empty()) throw std::invalid_argument("lifelogs cannot be empty");
    std::string query;
    for (size_t i = 0; i < lifeLogs.size(); ++i)
        query += (i ? "&" : "") + std::string("life_ids=") + std::to_string(lifeLogs[i].playerId);
    // The topic id is used as given, without the lookup that GetTopicPromise makes.
    return Send("GET", "/discourse/topicByLifeIds/v1/" + engine::UrlEscape(topicId) + "?" + query, std::nullopt, true, true);
}

std::shared_ptr<RestPromise> DiscourseManager::DeletePostPromise(int postId) {
    return Send("POST", "/discourse/deletePost/v1/" + std::to_string(postId), std::nullopt, true, true);
}

std::shared_ptr<RestPromise> DiscourseManager::FlagPostPromise(int postId) {
    return Send("POST", "/discourse/flagPost/v1/" + std::to_string(postId), std::nullopt, true, true);
}

void DiscourseManager::HealthCheckResponseHandler(const RestReply& reply) {
    bool healthy = false;
    if (reply.status == 200) {
        try {
            const auto h = HealthCheckResponse::Parse(reply.body);
            // Both parts must report healthy; another status or an unreadable body counts as
            // unhealthy.
            healthy = h.default_.healthy && h.deadlocks.healthy;
        } catch (const std::exception&) {
            healthy = false;
        }
    }
    if (!healthy) {
        m_status = EStatus::Failure;
        return;
    }
    StartRoutine(WaitForAccountThenSucceed());
}

engine::Routine DiscourseManager::WaitForAccountThenSucceed() {
    // Success is held back while the account is still processing. With no account manager there is
    // nothing to wait for.
    co_await engine::Until([] {
        auto* account = AccountManager::singleton();
        return !account || !account->processing();
    });
    m_status = EStatus::Success;
}

void DiscourseManager::HealthCheckErrorHandler(const std::string& reason) {
    // A failed request is only logged; the status stays as it was.
    engine::LogError("[DiscourseManager] had an unhandled failure in healthcheck " + reason);
}

std::string DiscourseManager::ConvertTopicId(const std::string& slug) const {
    auto it = m_topicSlugToIntIdMap.find(slug);
    // Text that is not a known slug passes through unchanged, which is how ids already written as
    // numbers get by.
    return it == m_topicSlugToIntIdMap.end() ? slug : std::to_string(it->second);
}

void DiscourseManager::UpdateTopicIdMapping(const std::string& topicSlug, int id) {
    if (auto* self = singleton()) self->m_topicSlugToIntIdMap[topicSlug] = id;
}

}  // namespace game
