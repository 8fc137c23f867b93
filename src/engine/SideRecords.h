#pragma once
// Records kept beside their owners by the owner's address, for what few owners have: the owner keeps a flag that
// says whether it has one and takes its record out as it goes. A node of the table never moves, so a record stays
// where it is made. The table is left to the end of the process: an owner destroyed while statics go still
// finds it.
#include <cstddef>
#include <unordered_map>

namespace engine {

template <typename Owner, typename Record>
class SideRecords {
public:
    // The owner's record, made if it has none.
    static Record& Of(const Owner* owner) { return Table()[owner]; }
    // The owner's record, or none.
    static Record* Find(const Owner* owner) {
        auto& table = Table();
        auto it = table.find(owner);
        return it == table.end() ? nullptr : &it->second;
    }
    static void Erase(const Owner* owner) { Table().erase(owner); }
    // The owners that have a record.
    static size_t Count() { return Table().size(); }

private:
    static std::unordered_map<const Owner*, Record>& Table() {
        static auto* table = new std::unordered_map<const Owner*, Record>();
        return *table;
    }
};

}  // namespace engine
