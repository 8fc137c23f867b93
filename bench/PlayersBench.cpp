// A headless game frame with 100 walking players (each dressed and holding something) in a full world window,
// beside the same frame with the world only.
#include <benchmark/benchmark.h>

#include <string>

#include "PlayerCrowd.h"
#include "engine/Renderer.h"

namespace {

void BM_FrameWorldOnly(benchmark::State& state) {
    auto crowd = bench::PlayerCrowd::WorldOnly(true);
    crowd->Frame();
    for (auto _ : state) crowd->Frame();
    state.SetLabel("world only");
}
BENCHMARK(BM_FrameWorldOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameWith100WalkingPlayers(benchmark::State& state) {
    bench::PlayerCrowd crowd(100, true);
    crowd.Frame();
    for (auto _ : state) crowd.Frame();
    state.SetLabel(std::to_string(crowd.walking()) + " of 100 walking");
}
BENCHMARK(BM_FrameWith100WalkingPlayers)->Unit(benchmark::kMicrosecond);

// The same without drawing: the players' own per-frame cost (aging, walking, holding, clothing).
void BM_FrameWith100WalkingPlayersNoDraw(benchmark::State& state) {
    bench::PlayerCrowd crowd(100, false);
    crowd.Frame();
    for (auto _ : state) crowd.Frame();
    state.SetLabel(std::to_string(crowd.walking()) + " of 100 walking");
}
BENCHMARK(BM_FrameWith100WalkingPlayersNoDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
