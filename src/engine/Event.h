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
        const uint64_t id = m_state->Add(std::move(fn));
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->Remove(id);
        });
    }

    // Adds a listener that stays until Clear (the returned id can be given to Remove).
    uint64_t AddListener(Listener fn) { return m_state->Add(std::move(fn)); }
    void Remove(uint64_t id) { m_state->Remove(id); }

    void Raise(Args... args) const {
        // A snapshot, so that changes during the raise do not disturb the iteration; a listener removed
        // meanwhile is marked dead and skipped.
        auto state = m_state;
        std::vector<std::shared_ptr<Slot>> snapshot;
        snapshot.reserve(state->entries.size());
        for (auto& e : state->entries) snapshot.push_back(e.slot);
        for (auto& slot : snapshot)
            if (slot->alive) slot->fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    void Clear() {
        for (auto& e : m_state->entries) e.slot->alive = false;
        m_state->entries.clear();
    }
    size_t listenerCount() const { return m_state->entries.size(); }
    bool empty() const { return m_state->entries.empty(); }

private:
    struct Slot {
        Listener fn;
        bool alive = true;
    };
    struct Entry {
        uint64_t id;
        std::shared_ptr<Slot> slot;
    };
    struct State {
        std::vector<Entry> entries;  // in subscription order, so also by rising id
        uint64_t nextId = 0;
        uint64_t Add(Listener fn) {
            const uint64_t id = ++nextId;
            entries.push_back({id, std::make_shared<Slot>(Slot{std::move(fn), true})});
            return id;
        }
        void Remove(uint64_t id) {
            auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                       [](const Entry& e, uint64_t v) { return e.id < v; });
            if (it == entries.end() || it->id != id) return;
            it->slot->alive = false;
            entries.erase(it);
        }
    };
    std::shared_ptr<State> m_state;
};

}  // namespace engine
