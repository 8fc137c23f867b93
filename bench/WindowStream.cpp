/*
 * Makes a repeatable server stream and plays it into a map in two stages. Record computes the
 * cells and tile changes by fixed arithmetic, so equal arguments give equal content. Receive runs
 * such bytes through the reader and parser; with a Recorder as the parser's processor, the records
 * wait there until ApplyTo commits them.
 */
#include "WindowStream.h"

#include <algorithm>

#include "core/FrameCounter.h"
#include "engine/Zlib.h"
#include "world/WorldMap.h"

namespace bench {

namespace {

// Objects of several kinds, laid in a pattern that mixes them.
const int kKinds[] = {33, 30, 31, 292, 121, 2142, 620, 40};

// The second remainder keeps the index in 0 to 7 for negative cells: (-1, 0) gives -7, then 1, so
// object 30.
int KindAt(int x, int y) { return kKinds[((x * 7 + y * 3) % 8 + 8) % 8]; }

std::string Framed(const std::string& message) { return "$" + std::to_string(message.size()) + "#" + message; }

}  // namespace

Recording Record(int side, int frames, int objectCells) {
    Recording r;
    r.side = side;
    const int x0 = -side / 2, y0 = -side / 2;
    std::string cells;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (!cells.empty()) cells += ' ';
            const bool filled = objectCells < 0 || y * side + x < objectCells;
            cells += "1:0:" + std::to_string(filled ? KindAt(x0 + x, y0 + y) : 0);
        }
    r.chunkPayload = engine::ZlibDeflate(cells);
    r.first = Framed("MC\n" + std::to_string(side) + " " + std::to_string(side) + " " + std::to_string(x0) + " " +
                     std::to_string(y0) + "\n#" + r.chunkPayload) +
              "FM\n#";
    // Four cells near the middle change their object every frame, back and forth.
    const int cellsX[] = {-2, 1, 3, -4}, cellsY[] = {0, 2, -1, -3};
    for (int f = 0; f < frames; ++f) {
        std::string mx = "MX\n";
        for (int i = 0; i < 4; ++i) {
            const int x = cellsX[i], y = cellsY[i];
            // Even frames borrow the right-hand neighbour's kind, which always differs; odd frames
            // put the cell's own back. Cell (-2, 0) goes from 31 to 30 and back.
            const int id = (f % 2 == 0) ? KindAt(x + 1, y) : KindAt(x, y);
            mx += std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(id) + " 0 0 0 0\n";
        }
        r.frames.push_back(mx + "#FM\n#");
    }
    return r;
}

// Tiles follow chunks so that they land on top of them. All three members end empty, ready for the
// next parse.
void Recorder::ApplyTo(game::WorldMap& map) {
    for (auto& c : chunks) map.Commit(std::move(c));
    for (auto& t : tiles) map.Commit(std::move(t));
    for (; marks > 0; --marks) game::FrameCounter::Tick();
    chunks.clear();
    tiles.clear();
}

void Receive(game::RecvState& state, game::ServerMessageParser& parser, const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t off = 0; off < bytes.size(); off += game::RecvState::kBufferSize) {
        const size_t n = std::min<size_t>(game::RecvState::kBufferSize, bytes.size() - off);
        state.Consume(data + off, n);
        state.Deliver([&](const std::string& text, const std::string& bytes) { parser.Parse(nullptr, text, bytes); });
    }
}

}  // namespace bench
