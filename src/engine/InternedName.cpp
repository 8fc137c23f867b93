#include "engine/InternedName.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace engine {

const std::string& InternedName::Intern(std::string_view text) {
    // A node set: its texts stay where they are while it grows. Guarded, as names are made on loading threads too.
    // Looked up by the view, so that a name met before makes no text.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Table {
        std::mutex lock;
        std::unordered_set<std::string, Hash, std::equal_to<>> names;
    };
    static Table* table = new Table;  // never destroyed: names outlive every static holder
    // The empty name (every name made empty, and every object name moved from) is found once.
    if (text.empty()) {
        static const std::string* const none = [] {
            std::lock_guard<std::mutex> hold(table->lock);
            return &*table->names.emplace().first;
        }();
        return *none;
    }
    std::lock_guard<std::mutex> hold(table->lock);
    if (auto it = table->names.find(text); it != table->names.end()) return *it;
    return *table->names.emplace(text).first;
}

}  // namespace engine
