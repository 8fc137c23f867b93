#pragma once
// Typed listener lists. Listeners are called in subscription order; adding or removing listeners while the
// event is being raised is safe (a listener added during a raise is first called by the next raise; one
// removed during a raise is not called again, not even later in the same raise).
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Unsubscribes when dropped (or on Reset). Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : m_cancel(std::move(o.m_cancel)) { o.m_cancel = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            m_cancel = std::move(o.m_cancel);
            o.m_cancel = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (m_cancel) {
            auto c = std::move(m_cancel);
            m_cancel = nullptr;
            c();
        }
    }
    // Keep the listener for the event's whole life.
    void Release() { m_cancel = nullptr; }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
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

    Event() : m_state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Returns a token that removes the listener when dropped.
    [[nodiscard]] Subscription Subscribe(Listener fn) {
        const uint64_t id = ++m_state->nextId;
        m_state->entries.push_back({id, std::make_shared<Listener>(std::move(fn))});
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->Remove(id);
        });
    }

    // Adds a listener that stays until Clear (the returned id can be given to Remove).
    uint64_t AddListener(Listener fn) {
        const uint64_t id = ++m_state->nextId;
        m_state->entries.push_back({id, std::make_shared<Listener>(std::move(fn))});
        return id;
    }
    void Remove(uint64_t id) { m_state->Remove(id); }

    void Raise(Args... args) const {
        // Snapshot, so that changes during the raise do not disturb the iteration.
        auto state = m_state;
        std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> snapshot;
        snapshot.reserve(state->entries.size());
        for (auto& e : state->entries) snapshot.emplace_back(e.id, e.fn);
        for (auto& [id, fn] : snapshot) {
            if (!state->Has(id)) continue;
            (*fn)(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    void Clear() { m_state->entries.clear(); }
    size_t listenerCount() const { return m_state->entries.size(); }
    bool empty() const { return m_state->entries.empty(); }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Listener> fn;
    };
    struct State {
        std::vector<Entry> entries;
        uint64_t nextId = 0;
        void Remove(uint64_t id) {
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->id == id) {
                    entries.erase(it);
                    return;
                }
        }
        bool Has(uint64_t id) const {
            for (auto& e : entries)
                if (e.id == id) return true;
            return false;
        }
    };
    std::shared_ptr<State> m_state;
};

}  // namespace engine
