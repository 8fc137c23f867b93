#pragma once
// A flag handed between a worker thread and the main thread. Every read and write is an atomic
// compare-exchange (sequentially consistent). Copies are independent flags.
#include <atomic>

namespace game {

class SyncedBool {
public:
    SyncedBool() = default;
    explicit SyncedBool(bool b) : m_intVal(b ? 1 : 0) {}
    SyncedBool(const SyncedBool& o) : m_intVal(o ? 1 : 0) {}
    SyncedBool& operator=(const SyncedBool& o) {
        Assign(static_cast<bool>(o));
        return *this;
    }

    static SyncedBool False() { return SyncedBool(false); }

    operator bool() const {
        int expected = 0;
        // A compare-exchange of 0 with 0: leaves the value as it is and reports it.
        m_intVal.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
        return expected != 0;
    }

    void Assign(bool b) {
        int expected = b ? 0 : 1;
        m_intVal.compare_exchange_strong(expected, b ? 1 : 0, std::memory_order_seq_cst);
    }

private:
    mutable std::atomic<int> m_intVal{0};
};

}  // namespace game
