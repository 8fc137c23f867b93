/*
 * Keeps the map markers and decides which type the home compass shows. Adding a marker makes its
 * type the shown one; removing a home marker moves the shown type on when none of that type is
 * left. A newer rebirth or ancient marker replaces the older, while home markers form a list
 * without duplicates.
 */
#include "players/HomeMarkerStack.h"

#include <algorithm>

namespace game {

void HomeMarkerStack::AddHomeLocation(engine::Vec2Int cell, HomeMarkerType type) {
    switch (type) {
        case HomeMarkerType::RebirthMarker:
            m_homeMarkerType = HomeMarkerType::RebirthMarker;
            m_hasRebirth = true;
            m_rebirthPos = cell;
            break;
        case HomeMarkerType::AncientMarker:
            m_homeMarkerType = HomeMarkerType::AncientMarker;
            m_hasAncient = true;
            m_ancientPos = cell;
            break;
        default:
            // Taking the cell out first keeps the list free of duplicates and moves a repeated
            // cell to the end: with A, B stored, adding A gives B, A. The removal may change the
            // shown type, so the type is set after it.
            RmvHomeLocation(cell);
            m_homeMarkerType = HomeMarkerType::HomeMarker;
            m_homePos.push_back(cell);
            break;
    }
}

void HomeMarkerStack::RmvHomeLocation(engine::Vec2Int cell) {
    auto it = std::find(m_homePos.begin(), m_homePos.end(), cell);
    if (it != m_homePos.end()) m_homePos.erase(it);
    if (!hasHomemarkerOfType(m_homeMarkerType)) swapCompass(m_homeMarkerType);
}

bool HomeMarkerStack::hasHomemarkerOfType(HomeMarkerType type) const {
    switch (type) {
        case HomeMarkerType::HomeMarker: return !m_homePos.empty();
        case HomeMarkerType::RebirthMarker: return m_hasRebirth;
        case HomeMarkerType::AncientMarker: return m_hasAncient;
        default: return false;
    }
}

HomeMarkerType HomeMarkerStack::swapCompass(HomeMarkerType clicked) {
    auto next = [](HomeMarkerType t) {
        switch (t) {
            case HomeMarkerType::HomeMarker: return HomeMarkerType::RebirthMarker;
            case HomeMarkerType::RebirthMarker: return HomeMarkerType::AncientMarker;
            default: return HomeMarkerType::HomeMarker;
        }
    };
    HomeMarkerType candidate = next(clicked);
    // Three steps try each type once and end with the clicked one, so a lone home marker stays
    // shown after a click on home.
    for (int i = 0; i < 3; ++i, candidate = next(candidate)) {
        if (hasHomemarkerOfType(candidate)) {
            m_homeMarkerType = candidate;
            return candidate;
        }
    }
    m_homeMarkerType = HomeMarkerType::None;
    return HomeMarkerType::None;
}

engine::Vec2Int HomeMarkerStack::current() const {
    switch (m_homeMarkerType) {
        // The shown type can outlast its markers after ClearAll; an empty list then gives the zero
        // cell.
        case HomeMarkerType::HomeMarker: return m_homePos.empty() ? engine::Vec2Int{} : m_homePos.back();
        case HomeMarkerType::RebirthMarker: return m_rebirthPos;
        case HomeMarkerType::AncientMarker: return m_ancientPos;
        default: return {};
    }
}

void HomeMarkerStack::ClearAll() {
    m_homePos.clear();
    m_hasAncient = false;
}

}  // namespace game
