#pragma once
// Walking paths that come from the server can double back on themselves; this takes the widest loop out.
#include <vector>

#include "engine/Math.h"

namespace game {

// Of all pairs of equal cells at i < j, the one spanning most (on equal spans the smallest i) is cut out:
// cells i + 1 to j go. When exactly one cell p is left, a lead cell is put before it: the cell nearest to p
// plus the unit direction from p toward pos, or p + (1, 0) when pos is within 0.1 of p. Changes the list in
// place; a path without a repeated cell stays as it is.
void RemoveDoubleBacks(std::vector<engine::Vec2Int>& path, engine::Vec2 pos);

}  // namespace game
