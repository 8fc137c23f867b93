#pragma once
// The recorded server stream of the whole-frame benchmarks: one map chunk that puts an object in every cell of a
// side x side window (eight kinds mixed), then per frame four tile changes near the middle and a frame mark; and
// the receive loop's road that plays it through the reader and the parser into a recorder of the map records.
#include <memory>
#include <string>
#include <vector>

#include "net/BasicServerMessageProcessor.h"
#include "net/RecvState.h"
#include "net/ServerMessageParser.h"
#include "world/MapRecords.h"

namespace game {
class WorldMap;
}

namespace bench {

struct Recording {
    int side = 64;
    std::string chunkPayload;             // the zlib payload of the window's chunk
    std::string first;                    // the chunk and a frame mark
    std::vector<std::string> frames;      // then, per frame: four tile changes and a frame mark
};

// objectCells: only the first that many cells of the chunk (row by row) hold an object (all when negative).
Recording Record(int side, int frames, int objectCells = -1);

// Keeps the map records of a parse, so that applying them is timed on its own.
class Recorder : public game::BasicServerMessageProcessor {
public:
    void RecvMapChunkUpdate(std::shared_ptr<game::MapChunkUpdate> u) override { chunks.push_back(std::move(u)); }
    void RecvMapTileUpdate(std::shared_ptr<game::MapTileUpdate> u) override { tiles.push_back(std::move(u)); }
    void RecvFrameComplete() override { ++marks; }

    void ApplyTo(game::WorldMap& map);

    std::vector<std::shared_ptr<game::MapChunkUpdate>> chunks;
    std::vector<std::shared_ptr<game::MapTileUpdate>> tiles;
    int marks = 0;
};

// The receive loop's road: receives of the reader's buffer size, every completed message handed to the parser
// as the connection does it.
void Receive(game::RecvState& state, game::ServerMessageParser& parser, const std::string& bytes);

}  // namespace bench
