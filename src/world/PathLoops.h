#pragma once
// Walking paths that come from the server can double back on themselves; this takes the widest loop out. Also
// the cell of a path that a walker off the path counts as standing on.
#include <vector>

#include "engine/Math.h"

namespace game {

// Of all pairs of equal cells at i < j, the one spanning most (on equal spans the smallest i) is cut out:
// cells i + 1 to j go. When exactly one cell p is left, a lead cell is put before it: the cell nearest to p
// plus the unit direction from p toward pos, or p + (1, 0) when pos is within 0.1 of p. Changes the list in
// place; a path without a repeated cell stays as it is.
void RemoveDoubleBacks(std::vector<engine::Vec2Int>& path, engine::Vec2 pos);

// The cell itself when it lies on the path (or the path is empty); otherwise the path cell nearest to it (by
// squared distance; on a tie the later one).
engine::Vec2Int NearestPathCell(const std::vector<engine::Vec2Int>& path, engine::Vec2Int cell);

}  // namespace game
