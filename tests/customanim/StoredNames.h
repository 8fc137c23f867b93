#pragma once
// The names of the store's clips in index order (received clips included).
#include <string>
#include <vector>

#include "customanim/CustomAnimManager.h"

namespace testsupport {

inline std::vector<std::string> StoredNames(const game::CustomAnimManager& store) {
    std::vector<std::string> out;
    for (const auto& g : store.animGuids()) {
        std::string name;
        bool permanent = false;
        store.GetAnimationInfo(g, name, permanent);
        out.push_back(name);
    }
    return out;
}

}  // namespace testsupport
