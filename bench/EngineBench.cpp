// A frame of N objects, each with a per-frame callback and a sprite, headless.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// Changes its object's rotation on every Update, so no measured frame runs over unchanged
// transforms.
struct Spinner : engine::Component {
    void Update() override { gameObject().SetLocalRotation(gameObject().localRotation() + 1); }
};

void BM_FrameOfObjects(benchmark::State& state) {
    auto engPtr = bench::MakeBenchEngine(state.range(1) != 0);
    engine::Engine& eng = *engPtr;
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 10;
    auto sprite = eng.resources().LoadSprite("Samples/logo", {0.5f, 0.5f}, 400);
    for (int i = 0; i < state.range(0); ++i) {
        auto* o = engine::GameObject::Create("o");
        // Columns run from -20 to 19 and rows from -10 to 9, which makes 800 places; i = 800 lands
        // on i = 0 again, so 4000 objects stack five deep.
        o->SetPosition({static_cast<float>(i % 40) - 20, static_cast<float>(i / 40 % 20) - 10, 0});
        o->AddComponent<Spinner>();
        o->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
    }
    // Creation stays outside the timing, but the objects' first frame falls inside it.
    for (auto _ : state) eng.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Arguments are the object count, then nonzero for a renderer.
BENCHMARK(BM_FrameOfObjects)->Args({1000, 0})->Args({1000, 1})->Args({4000, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
