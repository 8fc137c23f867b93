/*
 * Stores cast answers in a per-thread hash table that grows as new pairs of classes are met. Learn
 * writes to it through t_table, a plain view, while t_owner holds the memory behind it.
 */
#include "engine/ComponentCast.h"

#include <memory>

namespace engine {

namespace {
// The thread's table is gone (its thread is ending): later look-ups on it ask dynamic_cast each time.
thread_local bool t_ended = false;
}  // namespace

struct ComponentCast::Owner {
    std::unique_ptr<Slot[]> slots;
    ~Owner() {
        // The view must be cleared, as its slots are about to be freed.
        t_table = {};
        t_ended = true;
    }
};
thread_local ComponentCast::Owner ComponentCast::t_owner;

size_t ComponentCast::known() { return t_table.used; }

void ComponentCast::Learn(const std::type_info* from, const std::type_info* to, std::ptrdiff_t offset) {
    if (t_ended) return;
    Table& table = t_table;
    // Staying at most half full guarantees a free slot, which ends each probe. With 256 slots, the
    // 129th pair doubles the table.
    if (!table.slots || (table.used + 1) * 2 > table.mask + 1) {
        const size_t capacity = table.slots ? (table.mask + 1) * 2 : 256;
        auto slots = std::make_unique<Slot[]>(capacity);
        const size_t mask = capacity - 1;
        for (size_t i = 0; table.slots && i <= table.mask; ++i) {
            const Slot& old = table.slots[i];
            if (!old.from) continue;
            size_t j = Hash(old.from, old.to) & mask;
            while (slots[j].from) j = (j + 1) & mask;
            slots[j] = old;
        }
        table.slots = slots.get();
        table.mask = mask;
        // Frees the old array, so it must follow the copying.
        t_owner.slots = std::move(slots);
    }
    size_t i = Hash(from, to) & table.mask;
    while (table.slots[i].from) {
        if (table.slots[i].from == from && table.slots[i].to == to) return;  // already known
        i = (i + 1) & table.mask;
    }
    table.slots[i] = {from, to, offset};
    ++table.used;
}

}  // namespace engine
