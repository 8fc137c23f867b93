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
        failure = {e.what(), reply.status};
        return std::nullopt;
    }
}

}  // namespace

void FamilyBoardUIDataController::SetFetching(std::shared_ptr<TopicData> data) {
    const bool wasRunning = m_fetching != nullptr;
    m_fetching = std::move(data);
    if (!wasRunning && m_fetching) fetchStartEvent.Raise();
}

void FamilyBoardUIDataController::FetchData(const LifeLog* log, Callback callback) {
    if (log) FetchData(log->eveId, log->serverId, std::move(callback));
}

void FamilyBoardUIDataController::Finish(const std::string& requestId, bool bringsPosts) {
    if (!m_fetching || m_fetching->topicSlug() != requestId || !m_fetching->complete) return;
    m_ready = m_fetching;
    m_fetching.reset();
    topicReadyEvent.Raise(bringsPosts);
}

void FamilyBoardUIDataController::FetchData(int eveId, const std::string& serverId, Callback callback) {
    auto data = std::make_shared<TopicData>(eveId, serverId, std::move(callback));
    const std::string requestId = data->topicSlug();
    SetFetching(data);
    auto alive = m_alive;
    std::shared_ptr<RestPromise> p;
    try {
        p = Forum().GetTopicPromise(requestId);
    } catch (const std::exception& e) {
        p = RestPromise::Rejected(e.what());
    }
    p->Then(
        [this, alive, requestId](const RestReply& reply) {
            if (!*alive || !m_fetching) return;
            ForumFailure failure;
            if (auto topic = ReadTopic(reply, failure)) {
                DiscourseManager::UpdateTopicIdMapping(requestId, topic->id);
                m_fetching->TryComplete(requestId, *topic);
            } else {
                m_fetching->TryComplete(requestId, failure);
            }
            Finish(requestId, true);
        },
        [this, alive, requestId](const std::string& reason) {
            if (!*alive || !m_fetching) return;
            m_fetching->TryComplete(requestId, ForumFailure{reason, 0});
            Finish(requestId, true);
        });
}

bool FamilyBoardUIDataController::IsFetching(const LifeLog& log) const { return m_fetching && m_fetching->MatchTopic(log); }

bool FamilyBoardUIDataController::HasNextChunk() const {
    return m_ready && !m_ready->GetChunkIds(m_ready->lastRetreivedChunkId + 1).empty();
}

bool FamilyBoardUIDataController::HasMissingInCurrentChunk() const {
    if (!m_ready) return false;
    auto ids = m_ready->GetChunkIds(m_ready->lastRetreivedChunkId);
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
    if (!m_ready) {
        if (callback) callback(ForumFailure{"There is no ready data yet!", 0});
        return;
    }
    auto data = m_ready;
    SetFetching(data);
    data->Reset(std::move(callback));
    const int chunk = data->lastRetreivedChunkId + step;
    const std::string requestId = data->topicSlug();
    auto alive = m_alive;
    std::shared_ptr<RestPromise> p;
    try {
        p = Forum().GetTopicChunkPromise(data->topicId, data->GetChunkIds(chunk));
    } catch (const std::exception& e) {
        p = RestPromise::Rejected(e.what());
    }
    p->Then(
        [this, alive, requestId, chunk, step](const RestReply& reply) {
            if (!*alive || !m_fetching) return;
            ForumFailure failure;
            if (auto topic = ReadTopic(reply, failure)) {
                DiscourseManager::UpdateTopicIdMapping(requestId, topic->id);
                if (step == 1)
                    m_fetching->TryCompleteAddition(requestId, *topic, chunk);
                else
                    m_fetching->TryCompleteRefetch(requestId, *topic, chunk);
            } else {
                m_fetching->TryComplete(requestId, failure);
            }
            Finish(requestId, true);
        },
        [this, alive, requestId](const std::string& reason) {
            if (!*alive || !m_fetching) return;
            m_fetching->TryComplete(requestId, ForumFailure{reason, 0});
            Finish(requestId, true);
        });
}

void FamilyBoardUIDataController::FetchNewInfo(Callback callback) {
    if (!m_ready) {
        if (callback) callback(ForumFailure{"There is no ready data yet!", 0});
        return;
    }
    auto data = m_ready;
    SetFetching(data);
    data->Reset(std::move(callback));
    const std::string requestId = data->topicSlug();
    auto alive = m_alive;
    auto p = Forum().GetTopicPromise(data->topicId != -1 ? std::to_string(data->topicId) : requestId);
    p->Then(
        [this, alive, requestId](const RestReply& reply) {
            if (!*alive || !m_fetching) return;
            ForumFailure failure;
            if (auto topic = ReadTopic(reply, failure)) {
                DiscourseManager::UpdateTopicIdMapping(requestId, topic->id);
                m_fetching->TryCompleteStream(requestId, topic->id, topic->postStream.stream);
            } else {
                m_fetching->TryComplete(requestId, failure);
            }
            Finish(requestId, false);
        },
        [this, alive, requestId](const std::string& reason) {
            if (!*alive || !m_fetching) return;
            m_fetching->TryComplete(requestId, ForumFailure{reason, 0});
            Finish(requestId, false);
        });
}

}  // namespace game
