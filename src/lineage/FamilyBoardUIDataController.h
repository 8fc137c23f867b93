#pragma once
// The family board's data side: fetches one family's topic through the forum client, pages through its posts
// in chunks of 20 ids, refreshes the list of post ids, and tells the panel when a fetch starts and when its
// data is ready. It holds the record being fetched and the last one that became ready (for chunk and
// new-information fetches the same record). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "lineage/TopicData.h"

namespace game {

class RestPromise;

class FamilyBoardUIDataController {
public:
    using Callback = TopicData::DoneCallback;
    // Raised when a fetch finished and its record became the ready one; true for fetches that bring posts.
    engine::Event<bool> topicReadyEvent;
    // Raised when a fetch starts while none was running.
    engine::Event<> fetchStartEvent;

    const std::shared_ptr<TopicData>& readyData() const { return m_ready; }
    const std::shared_ptr<TopicData>& fetching() const { return m_fetching; }
    void SetFetching(std::shared_ptr<TopicData> data);

    void FetchData(const LifeLog* log, Callback callback);
    void FetchData(int eveId, const std::string& serverId, Callback callback);
    bool IsFetching(const LifeLog& log) const;
    bool HasNextChunk() const;
    bool HasMissingInCurrentChunk() const;
    bool ContainsPost(int postId) const;
    void RefetchChunk(Callback callback) { FetchChunk(std::move(callback), 0); }
    void FetchNextChunk(Callback callback) { FetchChunk(std::move(callback), 1); }
    void FetchNewInfo(Callback callback);

private:
    using OnTopic = std::function<void(TopicData& fetching, const GetTopicResponse& topic)>;
    void FetchChunk(Callback callback, int step);
    // The ready record made the running one again for a new fetch (null, after telling the callback, when none
    // is ready).
    std::shared_ptr<TopicData> RestartReady(Callback& callback);
    // Completes the running record with the promise's reply: a topic through onTopic (its id remembered for
    // requestId), anything else as a failure; then hands the record over.
    void Await(const std::shared_ptr<RestPromise>& p, const std::string& requestId, bool bringsPosts, OnTopic onTopic);
    // Hands the running record over when it is complete.
    void Finish(const std::string& requestId, bool bringsPosts);
    std::shared_ptr<TopicData> m_fetching, m_ready;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~FamilyBoardUIDataController() { *m_alive = false; }
};

}  // namespace game
