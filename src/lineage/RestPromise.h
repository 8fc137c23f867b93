#pragma once
// The promise of one forum reply: resolved once with the HTTP status and body (an error status resolves it
// too), or rejected once with the reason (no connection, time-out, a refused call). Steps added with Then run
// on the main thread when it settles, at once when it already has.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct RestReply {
    long status = 0;
    std::string body;  // UTF-8
};

class RestPromise {
public:
    using OnResolved = std::function<void(const RestReply&)>;
    using OnRejected = std::function<void(const std::string&)>;

    static std::shared_ptr<RestPromise> Make() { return std::make_shared<RestPromise>(); }
    static std::shared_ptr<RestPromise> Rejected(const std::string& reason);

    void Resolve(RestReply reply);
    void Reject(const std::string& reason);
    RestPromise& Then(OnResolved onResolved, OnRejected onRejected = {});

    bool pending() const { return m_state == State::Pending; }
    bool resolved() const { return m_state == State::Resolved; }
    bool rejected() const { return m_state == State::Rejected; }
    const RestReply& reply() const { return m_reply; }
    const std::string& reason() const { return m_reason; }

private:
    enum class State { Pending, Resolved, Rejected };
    void Settle();
    State m_state = State::Pending;
    RestReply m_reply;
    std::string m_reason;
    std::vector<std::pair<OnResolved, OnRejected>> m_steps;
};

}  // namespace game
