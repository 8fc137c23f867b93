/*
 * Fetches a family's forum topic and its chunks of posts, keeping the topic being fetched apart
 * from the one ready to show. A fetch puts its data in m_fetching, Await feeds the reply or
 * failure into it, and Finish moves completed data to m_ready and raises topicReadyEvent. Loading
 * another chunk or checking for news starts again from the ready topic and takes the same path.
 * The topic slug serves as the request id, and Finish ignores an answer whose slug is not that of
 * the current fetch.
 */
#include "lineage/FamilyBoardUIDataController.h"

#include <algorithm>

#include "lineage/DiscourseManager.h"

namespace game {

namespace {

DiscourseManager& Forum() { return *DiscourseManager::Instance(); }

// A status other than 200 fails with the reply's text and status; 200 is read as a topic.
std::optional<GetTopicResponse> ReadTopic(const RestReply& reply, ForumFailure& failure) {
    if (reply.status != 200) {
        failure = {reply.body, reply.status};
        return std::nullopt;
    }
    try {
        return GetTopicResponse::Parse(reply.body);
    } catch (const std::exception& e) {
        // An unreadable reply keeps its status of 200, so a failure's status alone does not tell
        // that the request went wrong.
        failure = {e.what(), reply.status};
        return std::nullopt;
    }
}

// The forum's promise for a request, or a rejected one when the request cannot even be made.
template <typename Make>
std::shared_ptr<RestPromise> Ask(Make make) {
    // Some requests throw before anything is sent, for example on an empty chunk list. Turning
    // that into a rejection gives callers one failure path, the one in Await.
    try {
        return make();
    } catch (const std::exception& e) {
        return RestPromise::Rejected(e.what());
    }
}

}  // namespace

void FamilyBoardUIDataController::SetFetching(std::shared_ptr<TopicData> data) {
    const bool wasRunning = m_fetching != nullptr;
    m_fetching = std::move(data);
    // The event marks the change from idle to fetching; replacing a running fetch does not raise
    // it again.
    if (!wasRunning && m_fetching) fetchStartEvent.Raise();
}

void FamilyBoardUIDataController::FetchData(const LifeLog* log, Callback callback) {
    // Without a log nothing is fetched and the callback is not called.
    if (log) FetchData(log->eveId, log->serverId, std::move(callback));
}

void FamilyBoardUIDataController::Finish(const std::string& requestId, bool bringsPosts) {
    if (!m_fetching || m_fetching->topicSlug() != requestId || !m_fetching->complete) return;
    // Both members are updated before the event, so a listener sees the new topic as ready and may
    // start another fetch.
    m_ready = m_fetching;
    m_fetching.reset();
    topicReadyEvent.Raise(bringsPosts);
}

void FamilyBoardUIDataController::FetchData(int eveId, const std::string& serverId, Callback callback) {
    auto data = std::make_shared<TopicData>(eveId, serverId, std::move(callback));
    const std::string requestId = data->topicSlug();
    // The fetch must be registered before the request, because both handlers in Await return at
    // once when m_fetching is empty.
    SetFetching(data);
    Await(Ask([&] { return Forum().GetTopicPromise(requestId); }), requestId, true,
          [requestId](TopicData& fetching, const GetTopicResponse& topic) { fetching.TryComplete(requestId, topic); });
}

void FamilyBoardUIDataController::Await(const std::shared_ptr<RestPromise>& p, const std::string& requestId,
                                        bool bringsPosts, OnTopic onTopic) {
    auto alive = m_alive;
    p->Then(
        [this, alive, requestId, bringsPosts, onTopic = std::move(onTopic)](const RestReply& reply) {
            // The shared flag is tested first, since the controller may be gone and its members
            // must not be read then.
            if (!*alive || !m_fetching) return;
            ForumFailure failure;
            if (auto topic = ReadTopic(reply, failure)) {
                // The topic's id is remembered even if another fetch has taken over, as the slug
                // and id still belong together.
                DiscourseManager::UpdateTopicIdMapping(requestId, topic->id);
                onTopic(*m_fetching, *topic);
            } else {
                m_fetching->TryComplete(requestId, failure);
            }
            Finish(requestId, bringsPosts);
        },
        [this, alive, requestId, bringsPosts](const std::string& reason) {
            if (!*alive || !m_fetching) return;
            // Status 0 marks a failure without an HTTP reply, as opposed to an error status from
            // the forum.
            m_fetching->TryComplete(requestId, ForumFailure{reason, 0});
            Finish(requestId, bringsPosts);
        });
}

std::shared_ptr<TopicData> FamilyBoardUIDataController::RestartReady(Callback& callback) {
    if (!m_ready) {
        if (callback) callback(ForumFailure{"There is no ready data yet!", 0});
        return nullptr;
    }
    // The ready topic and the fetch are now the same object, so Reset and the later completion act
    // on the topic being shown, and m_ready stays set meanwhile.
    auto data = m_ready;
    SetFetching(data);
    data->Reset(std::move(callback));
    return data;
}

bool FamilyBoardUIDataController::IsFetching(const LifeLog& log) const { return m_fetching && m_fetching->MatchTopic(log); }

bool FamilyBoardUIDataController::HasNextChunk() const {
    return m_ready && !m_ready->GetChunkIds(m_ready->lastRetreivedChunkId + 1).empty();
}

bool FamilyBoardUIDataController::HasMissingInCurrentChunk() const {
    if (!m_ready) return false;
    auto ids = m_ready->GetChunkIds(m_ready->lastRetreivedChunkId);
    // The opening post is left out of the check in chunk 0. With ids 10, 11, 12 and only post 11
    // loaded, 10 is skipped and 12 makes the answer true.
    if (m_ready->lastRetreivedChunkId == 0 && !ids.empty()) ids.erase(ids.begin());  // the opening post
    for (int id : ids)
        if (std::none_of(m_ready->posts.begin(), m_ready->posts.end(), [id](const Post& p) { return p.id == id; }))
            return true;
    return false;
}

bool FamilyBoardUIDataController::ContainsPost(int postId) const {
    return m_ready && std::any_of(m_ready->posts.begin(), m_ready->posts.end(), [postId](const Post& p) { return p.id == postId; });
}

void FamilyBoardUIDataController::FetchChunk(Callback callback, int step) {
    auto data = RestartReady(callback);
    if (!data) return;
    // With chunk 2 loaded last, step 1 asks for chunk 3 and adds it, while step 0 asks for chunk 2
    // again and completes as a refetch.
    const int chunk = data->lastRetreivedChunkId + step;
    const std::string requestId = data->topicSlug();
    Await(Ask([&] { return Forum().GetTopicChunkPromise(data->topicId, data->GetChunkIds(chunk)); }), requestId, true,
          [requestId, chunk, step](TopicData& fetching, const GetTopicResponse& topic) {
              if (step == 1)
                  fetching.TryCompleteAddition(requestId, topic, chunk);
              else
                  fetching.TryCompleteRefetch(requestId, topic, chunk);
          });
}

void FamilyBoardUIDataController::FetchNewInfo(Callback callback) {
    auto data = RestartReady(callback);
    if (!data) return;
    const std::string requestId = data->topicSlug();
    // An id of -1 means none is known yet, so the slug is sent instead. The false tells listeners
    // that no posts come with this reply; only the id and the stream of post ids are taken from
    // it.
    Await(Forum().GetTopicPromise(data->topicId != -1 ? std::to_string(data->topicId) : requestId), requestId, false,
          [requestId](TopicData& fetching, const GetTopicResponse& topic) {
              fetching.TryCompleteStream(requestId, topic.id, topic.postStream.stream);
          });
}

}  // namespace game
