#pragma once
// The cached state of one family's topic while the family board fetches or shows it: the fetched posts
// (without the topic's opening post), the ids of all its posts, the last fetched chunk of 20 ids, and how the
// last fetch ended. A completion for another family's slug, or once the data is complete, changes nothing.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lineage/ForumRecords.h"

namespace game {

// A failed forum request: its message and the HTTP status (0 when none arrived).
struct ForumFailure {
    std::string message;
    long status = 0;
};

class TopicData {
public:
    static constexpr size_t kChunkSize = 20;
    using DoneCallback = std::function<void(const std::optional<ForumFailure>&)>;

    TopicData(int eveId, std::string serverId, DoneCallback doneCB);

    int eveId;
    std::string serverId;
    int topicId = -1;
    std::vector<Post> posts;
    std::vector<int> stream;
    int lastRetreivedChunkId = 0;
    DoneCallback doneCB;
    std::optional<ForumFailure> exception;
    bool complete = false;

    std::string topicSlug() const;
    void Reset(DoneCallback cb);
    std::vector<int> GetChunkIds(int chunk) const { return ChunkOf(chunk, stream); }
    bool MatchTopic(const LifeLog& log) const;

    void TryComplete(const std::string& requestId, const GetTopicResponse& reply);
    void TryCompleteRefetch(const std::string& requestId, const GetTopicResponse& reply, int chunkId);
    void TryCompleteAddition(const std::string& requestId, const GetTopicResponse& reply, int chunkId);
    void TryCompleteStream(const std::string& requestId, int newTopicId, const std::vector<int>& newStream);
    void TryComplete(const std::string& requestId, const ForumFailure& failure);

    // Chunk k of a stream (a new list; empty when out of range).
    static std::vector<int> ChunkOf(int chunk, const std::vector<int>& stream);

private:
    bool Takes(const std::string& requestId) const { return !complete && requestId == topicSlug(); }
};

// Utilities over topics and posts.
class TopicHelpers {
public:
    static std::vector<int> GetChunkIdsFromStreamList(int chunkId, const std::vector<int>& stream) {
        return TopicData::ChunkOf(chunkId, stream);
    }
    static bool GetCanLike(const std::vector<ActionsSummary>& actions);
    static int GetPostLikes(const std::vector<ActionsSummary>& actions);
    static int GetTopicLikes(const GetTopicResponse& topic);
    // False when the flag data does not read, or when the user (account id) already flagged the post.
    static bool GetCanFlag(const Post& post, const std::string& userUid);
};

}  // namespace game
