#pragma once
// A list cut into chunks of a given size.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace game::Utilities {

// The elements in chunks of nSize (the last holds the rest); nSize must be positive.
template <typename E>
std::vector<std::vector<E>> SplitList(const std::vector<E>* locations, int32_t nSize) {
    if (nSize <= 0) throw std::invalid_argument("nSize must be positive");
    std::vector<std::vector<E>> out;
    if (!locations) return out;
    for (size_t i = 0; i < locations->size(); i += size_t(nSize))
        out.emplace_back(locations->begin() + i,
                         locations->begin() + std::min(locations->size(), i + size_t(nSize)));
    return out;
}

}  // namespace game::Utilities
