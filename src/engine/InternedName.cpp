#include "engine/InternedName.h"

#include <mutex>
#include <unordered_set>

namespace engine {

const std::string& InternedName::Intern(std::string_view text) {
    // A node set: its texts stay where they are while it grows. Guarded, as names are made on loading threads too.
    struct Table {
        std::mutex lock;
        std::unordered_set<std::string> names;
    };
    static Table* table = new Table;  // never destroyed: names outlive every static holder
    std::lock_guard<std::mutex> hold(table->lock);
    return *table->names.emplace(text).first;
}

}  // namespace engine
