#pragma once
// Grid cells from the numbers a server chooses (absolute cells, the map's anchor and origin, path offsets).
// The window arithmetic holds grid cells within +-2^30 of the anchor; a cell or offset that would lie beyond
// (or overflow on the way) makes its record malformed: CellRangeError, which the record's caller logs and the
// record is dropped.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/Math.h"

namespace game {

class CellRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int64_t kGridCellLimit = int64_t{1} << 30;

// `value`, worked out in 64 bits, as a grid coordinate; CellRangeError beyond +-kGridCellLimit.
int GridCoordinate(int64_t value);
// The absolute (server) cell as a grid cell relative to `anchor` (and, for the map origin's cells, `origin`).
engine::Vec2Int GridCell(int absX, int absY, engine::Vec2Int anchor, engine::Vec2Int origin = {});
// `from` moved by a server's offset.
engine::Vec2Int GridStep(engine::Vec2Int from, int dx, int dy);
// A window's local coordinate worked out in 64 bits: within +-kGridCellLimit as it is, held at the limit beyond
// (so far out it lies outside every window, and the arithmetic done on a local coordinate cannot overflow).
inline int LocalCoordinate(int64_t value) { return static_cast<int>(std::clamp(value, -kGridCellLimit, kGridCellLimit)); }

}  // namespace game
