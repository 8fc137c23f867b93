#pragma once
// Typed listener lists. Listeners are called in subscription order; adding or removing listeners while the
// event is being raised is safe (a listener added during a raise is first called by a raise that starts
// after that one, and every raise nested in it, ended; one removed during a raise is not called again, not
// even later in the same raise). A listener is kept in place in its event's list: its function and its id. A
// resting listener (Subscription::Rest) keeps its place and is passed over until it is woken, also when woken
// during a raise that has not reached it yet.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
// What a subscription removes its listener from.
struct ListenerList {
    virtual ~ListenerList() = default;
    virtual void Remove(uint64_t id) = 0;
    virtual void SetResting(uint64_t id, bool resting) = 0;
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
    // A listener with nothing to do for a while rests (its raises pass over it) until it is woken (false).
    void Rest(bool resting) {
        if (m_id == 0) return;
        if (auto list = m_from.lock()) list->SetResting(m_id, resting);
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
        if (!m_state || m_state->live == 0) return;
        // The list stays where it is during the raise (listeners added meanwhile wait beside it, removed ones
        // are only marked), so that a running listener is never moved; it keeps the list alive too.
        auto state = m_state;
        const size_t n = state->entries.size();
        struct Raising {
            State& s;
            explicit Raising(State& st) : s(st) { ++s.raising; }
            ~Raising() {
                if (--s.raising == 0) s.Settle();
            }
        } raising(*state);
        for (size_t i = 0; i < n; ++i) {
            auto& e = state->entries[i];
            if (!(e.id & kMarks)) e.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    void Clear() {
        if (m_state) m_state->Clear();
    }
    size_t listenerCount() const { return m_state ? m_state->live : 0; }
    bool empty() const { return !m_state || m_state->live == 0; }

private:
    // One listener, in place in its list: its id (with the removed and resting marks) and its function.
    static constexpr uint64_t kRemoved = uint64_t{1} << 63;
    static constexpr uint64_t kResting = uint64_t{1} << 62;
    static constexpr uint64_t kMarks = kRemoved | kResting;
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    struct State final : detail::ListenerList {
        std::vector<Entry> entries;  // in subscription order, so also by rising id
        std::vector<Entry> added;    // subscribed during a raise, joining the list after it
        uint64_t nextId = 0;
        uint32_t live = 0;     // listeners not removed
        uint32_t raising = 0;  // raises under way (nested ones included)
        size_t marked = 0;     // entries marked removed during raises
        uint64_t Add(Listener fn) {
            const uint64_t id = ++nextId;
            (raising ? added : entries).push_back({id, std::move(fn)});
            ++live;
            return id;
        }
        // The live entry of a listener (in the list or among those added during a raise), or none.
        Entry* Find(uint64_t id) {
            auto byId = [](const Entry& e, uint64_t v) { return (e.id & ~kMarks) < v; };
            for (auto* list : {&entries, &added}) {
                auto it = std::lower_bound(list->begin(), list->end(), id, byId);
                if (it != list->end() && (it->id & ~kResting) == id) return &*it;
            }
            return nullptr;
        }
        void Remove(uint64_t id) override {
            Entry* e = Find(id);
            if (!e) return;
            --live;
            if (e >= added.data() && e < added.data() + added.size()) {
                added.erase(added.begin() + (e - added.data()));
            } else if (raising) {
                e->id |= kRemoved;
                ++marked;
            } else {
                entries.erase(entries.begin() + (e - entries.data()));
            }
        }
        void SetResting(uint64_t id, bool resting) override {
            if (Entry* e = Find(id)) e->id = resting ? e->id | kResting : e->id & ~kResting;
        }
        void Clear() {
            live = 0;
            added.clear();
            if (raising) {
                for (auto& e : entries)
                    if (!(e.id & kRemoved)) {
                        e.id |= kRemoved;
                        ++marked;
                    }
            } else {
                entries.clear();
            }
        }
        // After the outermost raise: the marked entries go, the added ones join.
        void Settle() {
            if (marked) {
                std::erase_if(entries, [](const Entry& e) { return (e.id & kRemoved) != 0; });
                marked = 0;
            }
            if (!added.empty()) {
                entries.insert(entries.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
                added.clear();
                added.shrink_to_fit();
            }
        }
    };
    State& state() {
        if (!m_state) m_state = std::make_shared<State>();
        return *m_state;
    }
    std::shared_ptr<State> m_state;
};

}  // namespace engine
