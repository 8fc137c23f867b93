#pragma once
// The square window of the world around a moving centre: the change stream that applies the map chunk,
// tile and origin records.
#include <utility>

#include "core/ChangeStream.h"
#include "core/UpdateRecords.h"

namespace game {

class WorldMap : public ChangeStream<WorldMap> {
public:
    using ChangeStream<WorldMap>::Execute;

    void Execute(MapChunkUpdate& update);
    void Execute(MapOriginUpdate& update);
    void Execute(MapTileUpdate& update);

    std::pair<int, int> origin() const { return m_origin; }

private:
    std::pair<int, int> m_origin{0, 0};
};

}  // namespace game
