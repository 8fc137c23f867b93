#pragma once
// A tree of object ids: an object (a used or variant id; 0 is an empty slot) and what it contains, in slot
// order.
#include <vector>

namespace game {

struct ContainedInfo {
    int objectId = 0;
    std::vector<ContainedInfo> contained;

    bool operator==(const ContainedInfo&) const = default;
};

}  // namespace game
