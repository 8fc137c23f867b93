/*
 * Holds one outcome and runs the waiting steps once it is known; Resolve and Reject act only while
 * pending, so the first call wins.
 */
#include "lineage/RestPromise.h"

namespace game {

std::shared_ptr<RestPromise> RestPromise::Rejected(const std::string& reason) {
    auto p = Make();
    p->Reject(reason);
    return p;
}

void RestPromise::Resolve(RestReply reply) {
    if (!pending()) return;
    m_state = State::Resolved;
    m_reply = std::move(reply);
    Settle();
}

void RestPromise::Reject(const std::string& reason) {
    if (!pending()) return;
    m_state = State::Rejected;
    m_reason = reason;
    Settle();
}

RestPromise& RestPromise::Then(OnResolved onResolved, OnRejected onRejected) {
    m_steps.emplace_back(std::move(onResolved), std::move(onRejected));
    if (!pending()) Settle();
    return *this;
}

void RestPromise::Settle() {
    // The list is moved out first, so each step runs once and a step may itself call Then on this
    // promise.
    auto steps = std::move(m_steps);
    m_steps.clear();
    for (auto& [ok, fail] : steps) {
        if (resolved() && ok) ok(m_reply);
        if (rejected() && fail) fail(m_reason);
    }
}

}  // namespace game
