#pragma once
// The self player's map markers (home markers, newest last; one rebirth and one ancient marker) and the one
// that the home compass shows.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace game {

enum class HomeMarkerType { None = 0, HomeMarker = 1, RebirthMarker = 2, AncientMarker = 3 };

class HomeMarkerStack {
public:
    void AddHomeLocation(engine::Vec2Int cell, HomeMarkerType type);
    void RmvHomeLocation(engine::Vec2Int cell);
    bool hasHomemarkerOfType(HomeMarkerType type) const;
    // Shows the first marker type after the clicked one (home, rebirth, ancient, home...) that has a marker.
    HomeMarkerType swapCompass(HomeMarkerType clicked);
    engine::Vec2Int current() const;
    HomeMarkerType homeType() const { return m_homeMarkerType; }
    bool hasAny() const { return hasHomemarkerOfType(m_homeMarkerType); }
    // Forgets the home and ancient markers; the rebirth marker and the shown type stay.
    void ClearAll();

    const std::vector<engine::Vec2Int>& homePositions() const { return m_homePos; }

private:
    std::vector<engine::Vec2Int> m_homePos;
    bool m_hasAncient = false;
    engine::Vec2Int m_ancientPos{};
    bool m_hasRebirth = false;
    engine::Vec2Int m_rebirthPos{};
    HomeMarkerType m_homeMarkerType = HomeMarkerType::None;
};

// The grave of a player that died while known.
struct GraveInfo {
    engine::Vec2Int wdPos{};       // grid cell
    std::string relationName;      // kinship term at the grave's creation
    std::string playerName;        // display name
    int playerId = -1;
    int displayId = 0;             // person object id
    float ageAtDeath = 0;
};

}  // namespace game
