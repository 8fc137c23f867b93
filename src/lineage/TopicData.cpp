/*
 * Keeps what the fetches of one topic brought and settles each fetch through one of the
 * TryComplete methods. Each of them first asks Takes, then stores its part and sets complete, so
 * later completions are ignored until Reset opens the next round. The helpers below read likes and
 * flag rights from posts.
 */
#include "lineage/TopicData.h"

#include <algorithm>

#include "lineage/DiscourseManager.h"

namespace game {

TopicData::TopicData(int eveId_, std::string serverId_, DoneCallback cb)
    : eveId(eveId_), serverId(std::move(serverId_)), doneCB(std::move(cb)) {}

std::string TopicData::topicSlug() const { return DiscourseManager::TopicSlug(eveId, serverId); }

// Posts, stream and topic id stay, so a new fetch can build on what is already held.
void TopicData::Reset(DoneCallback cb) {
    exception.reset();
    complete = false;
    doneCB = std::move(cb);
}

bool TopicData::MatchTopic(const LifeLog& log) const { return DiscourseManager::TopicSlug(log.eveId, log.serverId) == topicSlug(); }

// With 45 ids, chunk 2 starts at 40 and ends at 45, giving five ids; chunk 3 would start at 60 and
// is empty.
std::vector<int> TopicData::ChunkOf(int chunk, const std::vector<int>& stream) {
    if (chunk < 0 || size_t(chunk) * kChunkSize >= stream.size()) return {};
    const size_t begin = size_t(chunk) * kChunkSize;
    const size_t end = std::min(stream.size(), begin + kChunkSize);
    return std::vector<int>(stream.begin() + long(begin), stream.begin() + long(end));
}

void TopicData::TryComplete(const std::string& requestId, const GetTopicResponse& reply) {
    if (!Takes(requestId)) return;
    const auto& p = reply.postStream.posts;
    // The first post is the topic's opening post and is left out; an empty reply gives an empty
    // list.
    posts.assign(p.empty() ? p.end() : p.begin() + 1, p.end());
    stream = reply.postStream.stream;
    lastRetreivedChunkId = reply.CurrentChunkId();
    topicId = reply.id;
    complete = true;
}

void TopicData::TryCompleteRefetch(const std::string& requestId, const GetTopicResponse& reply, int chunkId) {
    if (!Takes(requestId)) return;
    const auto& p = reply.postStream.posts;
    posts.insert(posts.end(), chunkId == 0 && !p.empty() ? p.begin() + 1 : p.begin(), p.end());
    std::vector<Post> unique;
    // A refetched chunk can overlap the posts already held. The first of equal posts stays, so the
    // copy held before wins and the order is kept.
    for (auto& post : posts)
        if (std::find(unique.begin(), unique.end(), post) == unique.end()) unique.push_back(std::move(post));
    posts = std::move(unique);
    stream = reply.postStream.stream;
    lastRetreivedChunkId = chunkId;
    topicId = reply.id;
    complete = true;
}

// Unlike a refetch, this appends without looking for duplicates and leaves stream as it was.
void TopicData::TryCompleteAddition(const std::string& requestId, const GetTopicResponse& reply, int chunkId) {
    if (!Takes(requestId)) return;
    const auto& p = reply.postStream.posts;
    posts.insert(posts.end(), chunkId == 0 && !p.empty() ? p.begin() + 1 : p.begin(), p.end());
    lastRetreivedChunkId = chunkId;
    topicId = reply.id;
    complete = true;
}

void TopicData::TryCompleteStream(const std::string& requestId, int newTopicId, const std::vector<int>& newStream) {
    if (!Takes(requestId)) return;
    stream = newStream;
    topicId = newTopicId;
    complete = true;
}

// A failure also completes the fetch, but the posts and stream fetched earlier stay.
void TopicData::TryComplete(const std::string& requestId, const ForumFailure& failure) {
    if (!Takes(requestId)) return;
    exception = failure;
    complete = true;
}

// The first entry with id 2 decides; without one the answer is false.
bool TopicHelpers::GetCanLike(const std::vector<ActionsSummary>& actions) {
    for (const auto& a : actions)
        if (a.id == 2) return a.canAct;
    return false;
}

int TopicHelpers::GetPostLikes(const std::vector<ActionsSummary>& actions) {
    for (const auto& a : actions)
        if (a.id == 2) return a.count;
    return 0;
}

// A topic's likes are those of its opening post, so the first post must be in the reply.
int TopicHelpers::GetTopicLikes(const GetTopicResponse& topic) {
    if (topic.postsCount <= 0 || topic.postStream.posts.empty()) return 0;
    return GetPostLikes(topic.postStream.posts.front().actionsSummary);
}

bool TopicHelpers::GetCanFlag(const Post& post, const std::string& userUid) {
    try {
        const PostFlagData d = post.GetFlagData();
        return userUid != d.flagUser1 && userUid != d.flagUser2 && userUid != d.flagUser3;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace game
