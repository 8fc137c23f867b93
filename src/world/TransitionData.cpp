/*
 * Parses one table line into a crafting rule, taking all seven numbers or none.
 */
#include "world/TransitionData.h"

#include <vector>

#include "core/NumberText.h"

namespace game {

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

bool TransitionData::LoadFrom(std::string_view line) {
    int32_t v[7];
    size_t start = 0;
    for (int i = 0; i < 7; ++i) {
        // A line with too few numbers leaves start one past its size, where substr would throw;
        // this ends it with false instead.
        if (start > line.size()) return false;
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        std::string_view tok = Trim(line.substr(start, end - start));
        const auto number = ReadNumber<int32_t>(tok, EPlusSign::Allowed);
        if (!number) return false;
        v[i] = *number;
        start = end + 1;
    }
    // The numbers wait in v until all seven are read, so a bad line leaves the fields as they
    // were.
    oriActor = v[0];
    oriTarget = v[1];
    newActor = v[2];
    newTarget = v[3];
    lastUseActor = v[4] != 0;
    lastUseTarget = v[5] != 0;
    isHintable = v[6] != 0;
    return true;
}

}  // namespace game
