#pragma once
// The records the family board's forum service sends and takes: posts with their action summaries, a topic (or
// one chunk of it), the replies to a like and to a new post, the poster ids of a topic and the health check.
// A post's stored HTML (`cooked`) holds the message paragraphs followed by one flat JSON object with the
// writer's life and the post's flags; Post reads both.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lineage/LifeLog.h"

namespace game {

struct ActionsSummary {
    int id = 0;  // 2: the like
    int count = 0;
    bool hidden = false;
    bool canAct = false;
    bool acted = false;
};

struct PostFlagData {
    int numberOfFlags = 0;
    std::string flagUser1, flagUser2, flagUser3;
};

struct Post {
    int id = 0;
    std::string username, createdAt, updatedAt, cooked;
    int postNumber = 0;
    bool yours = false;
    int replyCount = 0, quoteCount = 0, reads = 0;
    int topicId = 0;
    std::string topicSlug;
    std::vector<ActionsSummary> actionsSummary;

    bool operator==(const Post& o) const {
        return id == o.id && username == o.username && createdAt == o.createdAt && topicId == o.topicId;
    }
    // The message: the text through the last "/p>", paragraph, pre, code and line-break tags removed, HTML
    // character references decoded. Throws when the text has no "/p>".
    std::string GetPost() const;
    // The data block read as flags / as the writer's life (name and last words in their wire form). Throw
    // when the block is missing or unreadable.
    PostFlagData GetFlagData() const;
    LifeLog GetLifeLog() const;

    static Post FromJson(const nlohmann::json& j);
};

struct PostStream {
    std::vector<Post> posts;
    std::vector<int> stream;
};

struct GetTopicResponse {
    PostStream postStream;
    int id = 0;
    std::string title, fancyTitle;
    int postsCount = 0, views = 0, replyCount = 0, likeCount = 0, userId = 0, currentPostNumber = 0;
    std::vector<ActionsSummary> actionsSummary;

    // The index of the chunk of the stream whose ids are the posts' ids, in order; 0 when none is.
    int CurrentChunkId() const;
    bool HasNextChunk() const { return postStream.posts.size() == 20; }
    std::vector<int> GetChunkIds(int chunk) const;
    static GetTopicResponse& Merge(GetTopicResponse& first, const GetTopicResponse& second);
    // Throws when the text is not a JSON object.
    static GetTopicResponse Parse(const std::string& text);
};

struct LikeResponse {
    std::string title;
    int id = 0;
    int likes = 0;
    static LikeResponse Parse(const std::string& text);
};

struct CreatePostResponse {
    std::optional<Post> post;
    static CreatePostResponse Parse(const std::string& text);
};

struct GetTopicPostersResponse {
    std::string lazyTopicId;
    int topicId = 0;
    std::vector<int> playerIds;
};

struct HealthCheckResponse {
    struct Part {
        bool healthy = false;
        std::string message;
    };
    Part deadlocks, default_;
    static HealthCheckResponse Parse(const std::string& text);
};

// Decodes HTML character references ("&amp;", "&lt;", "&#39;", "&#x4e2d;", ...); others stay as they are.
std::string DecodeHtmlEntities(const std::string& text);

}  // namespace game
