// UI frames: N texts on a canvas (drawn from their cached textures), N changing texts (laid out and
// rendered anew every frame), and the layout and hit test of a list of N buttons; an interface template
// instantiated and destroyed; the in-game interface kept for a reset, reset and its fingerprint's key taken;
// the in-game interface laid out.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "lobby/LobbyTemplates.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"

namespace {

struct UiBenchWorld {
    explicit UiBenchWorld(bool renderer) {
        eng = bench::MakeBenchEngine(renderer, 1280, 720);
        canvas = engine::ui::CreateCanvas("Canvas");
    }
    std::unique_ptr<engine::Engine> eng;
    engine::ui::Canvas* canvas;
};

void BM_UiFrameOfTexts(benchmark::State& state) {
    UiBenchWorld w(true);
    const bool changing = state.range(1) != 0;
    std::vector<engine::ui::Text*> texts;
    for (int i = 0; i < state.range(0); ++i) {
        auto* t = engine::ui::CreateText("t", &w.canvas->gameObject(), "Text 文字 " + std::to_string(i), 18);
        t->rectTransform()->anchoredPosition = {static_cast<float>((i * 37) % 1000 - 500), static_cast<float>((i * 23) % 600 - 300)};
        texts.push_back(t);
    }
    int frame = 0;
    for (auto _ : state) {
        if (changing)
            for (auto* t : texts) t->text = std::to_string(frame) + " 帧";
        w.eng->Step();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiFrameOfTexts)->Args({10, 0})->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

void BM_UiLayoutAndHitTest(benchmark::State& state) {
    UiBenchWorld w(false);
    auto* list = engine::ui::CreateScrollView("list", &w.canvas->gameObject());
    for (int i = 0; i < state.range(0); ++i)
        engine::ui::CreateButton("row", &list->content->gameObject(), "row")
            ->gameObject()
            .AddComponent<engine::ui::LayoutElement>()
            ->preferredHeight = 30;
    auto& in = engine::Input::Get();
    for (auto _ : state) {
        in.Inject(engine::InputEvent::MouseMove({640, 360}));
        w.eng->Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiLayoutAndHitTest)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A template instantiated under the canvas and destroyed again (its sprites already loaded by the first copy,
// which the warm-up makes).
void BM_InstantiateTemplate(benchmark::State& state, const char* name) {
    UiBenchWorld w(true);
    game::RegisterHudTemplates();
    game::RegisterLobbyTemplates();
    auto make = [&] { return w.eng->scenes().Instantiate(name); };
    if (auto* first = make()) {
        engine::GameObject::DestroyImmediate(first);
    } else {
        state.SkipWithError("the template is missing");
        return;
    }
    for (auto _ : state) {
        auto* o = make();
        o->SetParent(&w.canvas->gameObject(), false);
        engine::GameObject::DestroyImmediate(o);
    }
}
BENCHMARK_CAPTURE(BM_InstantiateTemplate, GameUICanvas, "GameUICanvas")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InstantiateTemplate, Lobby, "Lobby")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InstantiateTemplate, Settings, "Settings")->Unit(benchmark::kMicrosecond);
// Fixed counts for instruction counts: two runs' difference over the difference in copies (the first copy,
// which reads the template and loads its sprites, drops out).
BENCHMARK_CAPTURE(BM_InstantiateTemplate, GameUICanvas, "GameUICanvas")->Iterations(10);
BENCHMARK_CAPTURE(BM_InstantiateTemplate, GameUICanvas, "GameUICanvas")->Iterations(60);

// The in-game interface kept for a reset, as the receive fuzz target keeps it: each iteration resets it to its
// look as built and takes its fingerprint's key, what the target does after every input.
void BM_HudResetAndKey(benchmark::State& state) {
    UiBenchWorld w(false);
    game::RegisterHudTemplates();
    auto* canvas = w.eng->scenes().Instantiate("GameUICanvas");
    auto* hud = canvas ? canvas->GetComponent<game::GameUIController>() : nullptr;
    if (!hud) {
        state.SkipWithError("the interface template is missing");
        return;
    }
    hud->KeepForReset();
    w.eng->Step();
    hud->ResetForNextSession();
    const auto asBuilt = hud->FingerprintKeyOf();
    for (auto _ : state) {
        hud->ResetForNextSession();
        const auto key = hud->FingerprintKeyOf();
        if (!(key == asBuilt)) state.SkipWithError("the reset interface differs from its look as built");
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_HudResetAndKey)->Unit(benchmark::kMicrosecond);
// Fixed counts for instruction counts (two runs' difference over the difference in iterations).
BENCHMARK(BM_HudResetAndKey)->Iterations(10);
BENCHMARK(BM_HudResetAndKey)->Iterations(110);

// The in-game interface's layout, as a frame runs it twice headless (before the pointers and after the frame):
// nothing changes between the iterations, so each lays out the whole tree and tells no listener.
void BM_HudLayout(benchmark::State& state) {
    UiBenchWorld w(false);
    game::RegisterHudTemplates();
    if (!w.eng->scenes().Instantiate("GameUICanvas")) {
        state.SkipWithError("the interface template is missing");
        return;
    }
    w.eng->Step();
    auto& ui = engine::ui::UiSystem::Get();
    for (auto _ : state) ui.Layout();
}
BENCHMARK(BM_HudLayout)->Unit(benchmark::kMicrosecond);
// Fixed counts for instruction counts (two runs' difference over the difference in iterations).
BENCHMARK(BM_HudLayout)->Iterations(10);
BENCHMARK(BM_HudLayout)->Iterations(110);

}  // namespace
