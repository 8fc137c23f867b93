#pragma once
// The receiving side of update records. A class that receives records derives from ChangeStream of its own
// type and declares one Execute overload per record type it accepts (plus `using ChangeStream<Self>::Execute;`
// so that the generic one stays visible):
//
//   class WorldMap : public ChangeStream<WorldMap> {
//   public:
//       using ChangeStream<WorldMap>::Execute;
//       void Execute(MapTileUpdate& update);
//   };
//
// Commit numbers each record and applies it at once when it is ready and nothing waits before it, else
// queues it; the queue drains from the front at the pre-update event while the front record is ready. With
// its queue empty the stream's listener rests (its place among the event's listeners kept) until a record
// is queued: most streams (every player, every map) hold none most frames.
// A derived class that overrides OnEnable/OnDisable calls the base's.
#include <memory>
#include <vector>

#include "core/DeferrableChange.h"
#include "core/PreUpdateManager.h"
#include "core/TypeName.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace game {

template <typename T>
class ChangeStream : public engine::Component {
public:
    using Change = DeferrableChange<T>;

    void Commit(std::shared_ptr<Change> change) {
        if (!change) return;
        change->commitId = ++m_counter;
        const bool ready = change->IsReady(self(), true);
        if (ready && m_pendings.empty()) {
            change->Execute(self());
            return;
        }
        m_pendings.push_back(std::move(change));
        if (m_resting) {
            m_resting = false;
            m_preUpdate.Rest(false);
        }
    }

    bool hasPendingCommit() const { return !m_pendings.empty(); }
    int pendingCommitId() const { return m_pendings.empty() ? 0 : m_pendings.front()->commitId; }
    int latestCommitId() const { return m_counter; }
    size_t pendingCount() const { return m_pendings.size(); }

    // Removes the front record without asking whether it is ready.
    bool TryDequeuePendingCommit(std::shared_ptr<Change>& out) {
        if (m_pendings.empty()) {
            out.reset();
            return false;
        }
        out = m_pendings.pop_front();
        return true;
    }

    // The drain: applies front records while they are ready. A record that fails has been removed already;
    // its error ends this stream's drain for the frame.
    void PreUpdate() {
        while (!m_pendings.empty()) {
            if (!m_pendings.front()->IsReady(self(), false)) return;
            auto change = m_pendings.pop_front();
            change->Execute(self());
        }
        RestWhileEmpty();
    }

    // A record type without an overload in the target.
    void Execute(Change&) { throw NotImplementedChange(); }

    bool subscribedToPreUpdate() const { return m_preUpdate.active(); }

protected:
    void OnEnable() override {
        if (auto* mgr = PreUpdateManager::singleton()) {
            m_preUpdate = mgr->preUpdateEvent().Subscribe([this] { PreUpdate(); });
            m_resting = false;
            RestWhileEmpty();
        } else {
            engine::LogError("The change stream of " + TypeName<T>() +
                             " found no PreUpdateManager: its committed records wait until it is enabled again.");
        }
    }
    void OnDisable() override {
        if (PreUpdateManager::singleton()) m_preUpdate.Reset();
    }

private:
    T& self() { return static_cast<T&>(*this); }
    void RestWhileEmpty() {
        if (m_resting || !m_pendings.empty() || !m_preUpdate.active()) return;
        m_resting = true;
        m_preUpdate.Rest(true);
    }

    // The records waiting, first in first out. Most streams (every player, every map) hold none or one at a
    // time: an empty queue holds no block (a deque holds two from its start, some 580 bytes).
    class Queue {
    public:
        bool empty() const { return m_head == m_items.size(); }
        size_t size() const { return m_items.size() - m_head; }
        const std::shared_ptr<Change>& front() const { return m_items[m_head]; }
        void push_back(std::shared_ptr<Change> c) { m_items.push_back(std::move(c)); }
        std::shared_ptr<Change> pop_front() {
            std::shared_ptr<Change> out = std::move(m_items[m_head++]);
            if (m_head == m_items.size()) {
                // All taken: the room of a long queue goes, a short one's stays for the next record.
                if (m_items.capacity() > kKeptRoom) m_items = {};
                else m_items.clear();
                m_head = 0;
            } else if (m_head >= kKeptRoom && m_head * 2 >= m_items.size()) {
                m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_head));
                m_head = 0;
            }
            return out;
        }

    private:
        static constexpr size_t kKeptRoom = 8;
        std::vector<std::shared_ptr<Change>> m_items;
        size_t m_head = 0;  // the front's place in m_items
    };

    Queue m_pendings;
    int m_counter = 0;
    bool m_resting = false;  // the listener rests (the queue is empty)
    engine::Subscription m_preUpdate;
};

}  // namespace game
