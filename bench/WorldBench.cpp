// The world map and viewer: a full window of chunks, one path search across the window, and a frame of the
// viewer with a full window of objects, headless.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <memory>
#include <string>

#include "world/MapRecords.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/ObjectEnums.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

namespace {

using game::WorldMap;

struct World {
    explicit World(bool renderer) {
        eng = bench::MakeBenchEngine(renderer);
        auto world = game::BuildWorldScene();
        map = world.map;
        viewer = world.viewer;
        eng->Step();
    }
    // A 16 x 16 chunk at the corner (x, y): every cell of biome 1, objects from the list in turn.
    static std::shared_ptr<game::MapChunkUpdate> Chunk(int x, int y, const std::vector<int>& ids, int salt) {
        auto c = std::make_shared<game::MapChunkUpdate>();
        c->wdPosX = x;
        c->wdPosY = y;
        c->chunkWidth = c->chunkHeight = 16;
        for (int k = 0; k < 256; ++k) {
            if (k) c->chunkData += ' ';
            const int id = ids.empty() ? 0 : ids[(k + salt) % ids.size()];
            c->chunkData += "1:0:" + std::to_string(id);
        }
        return c;
    }
    // The 16 chunks of a 64 x 64 window around (0, 0), the last one in the middle.
    void FullWindow(const std::vector<int>& ids, int salt) {
        for (int cy = -32; cy < 32; cy += 16)
            for (int cx = -32; cx < 32; cx += 16)
                if (cx != -16 || cy != -16) map->Commit(Chunk(cx, cy, ids, salt));
        map->Commit(Chunk(-8, -8, ids, salt));
    }
    std::unique_ptr<engine::Engine> eng;
    WorldMap* map = nullptr;
    game::WorldViewer* viewer = nullptr;
};

// Objects that do not block walking, so that the path search crosses the whole grid; blocking ones in rows.
const std::vector<int> kObjects = {33, 0, 0, 0, 31, 0, 0, 0};

void BM_ApplyFullWindowOfChunks(benchmark::State& state) {
    World w(false);
    int salt = 0;
    for (auto _ : state) w.FullWindow(kObjects, salt++);  // every round changes most cells' objects
    state.SetItemsProcessed(state.iterations() * 64 * 64);
    state.SetLabel("items: cells");
}
BENCHMARK(BM_ApplyFullWindowOfChunks)->Unit(benchmark::kMillisecond);

void BM_PathAcrossTheWindow(benchmark::State& state) {
    World w(false);
    w.FullWindow(kObjects, 0);
    for (auto _ : state) {
        auto path = w.map->CalculatePath({0, 0}, {0, 0}, {15, 14}, game::ENeighbourGrid::None);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_PathAcrossTheWindow)->Unit(benchmark::kMicrosecond);

void BM_ViewerFrameFullWindow(benchmark::State& state) {
    World w(true);
    std::vector<int> all = {33, 31, 30, 32, 292};
    w.FullWindow(all, 0);
    w.eng->Step();
    for (auto _ : state) w.eng->Step();
    state.SetLabel(std::to_string(w.viewer->groundTileCount()) + " tiles");
}
BENCHMARK(BM_ViewerFrameFullWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
