#pragma once
// Typed listener lists. Listeners are called in subscription order; adding or removing listeners while the
// event is being raised is safe (a listener added during a raise is first called by the next raise; one
// removed during a raise is not called again, not even later in the same raise).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
// What a subscription removes its listener from.
struct ListenerList {
    virtual ~ListenerList() = default;
    virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

// Unsubscribes when dropped (or on Reset). Movable, not copyable. It holds its event's list weakly and the
// listener's id (no allocation of its own).
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerList> from, uint64_t id) : m_from(std::move(from)), m_id(id) {}
    Subscription(Subscription&& o) noexcept : m_from(std::move(o.m_from)), m_id(o.m_id) { o.m_id = 0; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            m_from = std::move(o.m_from);
            m_id = o.m_id;
            o.m_id = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (m_id == 0) return;
        const uint64_t id = m_id;
        m_id = 0;
        auto from = std::move(m_from);
        m_from.reset();
        if (auto list = from.lock()) list->Remove(id);
    }
    // Keep the listener for the event's whole life.
    void Release() {
        m_from.reset();
        m_id = 0;
    }
    bool active() const { return m_id != 0; }

private:
    std::weak_ptr<detail::ListenerList> m_from;
    uint64_t m_id = 0;  // 0: none
};

// A list of subscriptions dropped together (a component's listeners).
class SubscriptionSet {
public:
    void Add(Subscription s) { m_subs.push_back(std::move(s)); }
    SubscriptionSet& operator+=(Subscription s) {
        Add(std::move(s));
        return *this;
    }
    void Clear() { m_subs.clear(); }
    size_t size() const { return m_subs.size(); }

private:
    std::vector<Subscription> m_subs;
};

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // The listener list is made with the first listener: most events of most objects never get one.
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Returns a token that removes the listener when dropped.
    [[nodiscard]] Subscription Subscribe(Listener fn) {
        const uint64_t id = state().Add(std::move(fn));
        return Subscription(std::weak_ptr<detail::ListenerList>(m_state), id);
    }

    // Adds a listener that stays until Clear (the returned id can be given to Remove).
    uint64_t AddListener(Listener fn) { return state().Add(std::move(fn)); }
    void Remove(uint64_t id) {
        if (m_state) m_state->Remove(id);
    }

    void Raise(Args... args) const {
        // A snapshot, so that changes during the raise do not disturb the iteration; a listener removed
        // meanwhile is marked dead and skipped.
        if (!m_state || m_state->entries.empty()) return;
        auto state = m_state;
        std::vector<std::shared_ptr<Slot>> snapshot;
        snapshot.reserve(state->entries.size());
        for (auto& e : state->entries) snapshot.push_back(e.slot);
        for (auto& slot : snapshot)
            if (slot->alive) slot->fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    void Clear() {
        if (!m_state) return;
        for (auto& e : m_state->entries) e.slot->alive = false;
        m_state->entries.clear();
    }
    size_t listenerCount() const { return m_state ? m_state->entries.size() : 0; }
    bool empty() const { return !m_state || m_state->entries.empty(); }

private:
    struct Slot {
        Listener fn;
        bool alive = true;
    };
    struct Entry {
        uint64_t id;
        std::shared_ptr<Slot> slot;
    };
    struct State final : detail::ListenerList {
        std::vector<Entry> entries;  // in subscription order, so also by rising id
        uint64_t nextId = 0;
        uint64_t Add(Listener fn) {
            const uint64_t id = ++nextId;
            entries.push_back({id, std::make_shared<Slot>(Slot{std::move(fn), true})});
            return id;
        }
        void Remove(uint64_t id) override {
            auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                       [](const Entry& e, uint64_t v) { return e.id < v; });
            if (it == entries.end() || it->id != id) return;
            it->slot->alive = false;
            entries.erase(it);
        }
    };
    State& state() {
        if (!m_state) m_state = std::make_shared<State>();
        return *m_state;
    }
    std::shared_ptr<State> m_state;
};

}  // namespace engine
