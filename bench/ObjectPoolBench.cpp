// Creating and recycling object instances: from the pools (a reuse: re-parent, activate, reset calls) against
// fresh copies that are destroyed again, for a stone, a berry bush in a used state and a person; and a map
// window's worth of objects streamed out and in again.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/ObjectBoard.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/PoolManager.h"

namespace {

struct World {
    std::unique_ptr<engine::Engine> engine = bench::MakeBenchEngine();
    engine::Engine& eng = *engine;
    game::ObjectManager* mgr = nullptr;
    game::ObjectBoard* board = nullptr;
    World() {
        mgr = engine::GameObject::Create("Catalogue")->AddComponent<game::ObjectManager>();
        board = engine::GameObject::Create("Board")->AddComponent<game::ObjectBoard>();
        eng.Step();
    }
};

int IdOf(game::ObjectManager& mgr, int which) {
    switch (which) {
        case 0: return 33;                              // stone
        case 1: return mgr.GetLastUseDummyId(30);       // berry bush, one use left
        default: return 347;                            // person
    }
}

void BM_CreateAndRecycle(benchmark::State& state) {
    World w;
    const int id = IdOf(*w.mgr, static_cast<int>(state.range(0)));
    const bool pooling = state.range(1) != 0;
    // The first copy lives a few frames, as objects do in a session, so that the engine knows its classes.
    game::ObjectController* first = w.mgr->CreateNewObject(id, w.board, pooling);
    w.eng.Step(3);
    w.mgr->RecycleObject(first);
    w.eng.Step();
    for (auto _ : state) {
        game::ObjectController* o = w.mgr->CreateNewObject(id, w.board, pooling);
        benchmark::DoNotOptimize(o);
        w.mgr->RecycleObject(o);
        if (!pooling) w.eng.Step();  // destroyed objects go at the end of the frame
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(pooling ? "pooled " : "fresh ") + (state.range(0) == 0 ? "stone" : state.range(0) == 1 ? "used bush" : "person"));
}
BENCHMARK(BM_CreateAndRecycle)
    ->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Args({2, 1})->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);
// The pooled person at two fixed counts, for instruction counts (callgrind): the difference of the two runs over
// 1000 is one create and recycle, without the set-up and the first instance.
BENCHMARK(BM_CreateAndRecycle)->Args({2, 1})->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAndRecycle)->Args({2, 1})->Iterations(1200)->Unit(benchmark::kMicrosecond);

// The pooled person while every object of the catalogue has a pool (as in a session that met them all): a
// recycle finds its instance's pool among all of them.
void BM_CreateAndRecycleAmongPools(benchmark::State& state) {
    World w;
    namespace fs = std::filesystem;
    int pools = 0;
    for (const auto& e : fs::directory_iterator(fs::path(w.eng.resources().root()) / "ObjectPrefabs")) {
        if (e.path().extension() != ".json") continue;
        const int id = std::atoi(e.path().stem().string().c_str());
        if (id <= 0 || id == 347) continue;
        if (game::ObjectController* o = w.mgr->CreateNewObject(id, w.board, true)) {
            w.mgr->RecycleObject(o);
            ++pools;
        }
    }
    game::ObjectController* first = w.mgr->CreateNewObject(347, w.board, true);
    w.eng.Step(3);
    w.mgr->RecycleObject(first);
    w.eng.Step();
    for (auto _ : state) {
        game::ObjectController* o = w.mgr->CreateNewObject(347, w.board, true);
        benchmark::DoNotOptimize(o);
        w.mgr->RecycleObject(o);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pools"] = static_cast<double>(pools + 1);
}
BENCHMARK(BM_CreateAndRecycleAmongPools)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAndRecycleAmongPools)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAndRecycleAmongPools)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// A 64 x 64 window of mixed objects laid on the board, then taken back: every round after the first reuses
// the pooled instances.
void BM_StreamWindow(benchmark::State& state) {
    World w;
    const int kinds[] = {33, 30, 31, 292, 121, 2142, 620, 40};
    std::vector<game::ObjectController*> live;
    live.reserve(64 * 64);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) live.push_back(w.board->Place(kinds[(x * 7 + y * 3) % 8], {x - 32, y - 32}));
        for (auto* o : live) {
            w.board->Remove(o);
            w.mgr->RecycleObject(o);
        }
        live.clear();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_StreamWindow)->Unit(benchmark::kMillisecond);

}  // namespace
