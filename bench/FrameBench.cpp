// A whole client frame with a full window of objects: a recorded server stream (one map chunk that fills every
// cell of the window, then per frame four tile changes and a frame mark) goes through the receive reader, the
// message parser, the map's change stream, the map and the viewer, and the frame is drawn by the headless
// (software) renderer at 1280 x 720. The counters are medians over the measured frames (milliseconds):
//
//   frame_ms   the whole frame          parse_ms  receive and parse   apply_ms  the records applied
//   update_ms  Start, EarlyUpdate, Update, routines, LateUpdate        sort_ms   culling and draw order
//   vis_ms     the visibility test      draw_ms   drawing and presenting        rest_ms   end of frame
//   logic_ms   everything but draw_ms
//
// Times are the benchmark thread's processor time (the machine is shared). The argument is the side of the window (32, 64, 128: 1k, 4k, 16k objects); the second says whether the
// frames are drawn. BM_FullWindowChunkParse puts the receive reader and parser over the window's chunk beside
// a bare inflate of the same payload.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "PlayerCrowd.h"
#include "WindowStream.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/FrameCounter.h"
#include "world/MapRecords.h"
#include "net/BasicServerMessageProcessor.h"
#include "net/RecvState.h"
#include "net/ServerMessageParser.h"
#include "engine/Engine.h"
#include "engine/Zlib.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudTemplates.h"

namespace {

// The thread's processor time: the machine these run on is shared, and a frame must not count the time
// another process had the core.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Clock {
    using time_point = double;
    static double now() { return ThreadSeconds(); }
};

double Ms(double a, double b) { return (b - a) * 1e3; }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

using bench::Receive;
using bench::Recorder;
using bench::Recording;
using bench::Record;

struct Client {
    explicit Client(int side, bool draw) {
        eng = bench::MakeBenchEngine(draw, 1280, 720);
        auto world = game::BuildWorldScene();
        map = world.map;
        viewer = world.viewer;
        if (side != game::WorldMap::defaultDim) map->InitDimension(side);
        recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
        parser = std::make_unique<game::ServerMessageParser>(*recorder, game::ServerMessageParser::Limits{});
        eng->Step();
    }
    std::unique_ptr<engine::Engine> eng;
    game::WorldMap* map = nullptr;
    game::WorldViewer* viewer = nullptr;
    Recorder* recorder = nullptr;
    std::unique_ptr<game::ServerMessageParser> parser;
    game::RecvState state;
};

// The measured frames: the next frame's bytes received and parsed, the records applied, then step() runs the
// engine frame; the counters are the medians of the split.
void MeasureFrames(benchmark::State& st, engine::Engine& eng, Recorder& recorder, game::ServerMessageParser& parser,
                   game::RecvState& state, game::WorldMap& map, const Recording& rec,
                   const std::function<void()>& step, const std::string& what) {
    std::vector<double> frame, parse, apply, update, sort, vis, drawn, rest, logic;
    // FRAME_BENCH_SHOT_AT=N FRAME_BENCH_SHOT=path.png: the picture of the measured frame N instead (frames step by
    // a fixed time, so frame N shows the same scene in every build: compare the pictures of two builds).
    const char* shotAt = std::getenv("FRAME_BENCH_SHOT_AT");
    const long shotFrame = shotAt ? std::atol(shotAt) : -1;
    size_t k = 0;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        Receive(state, parser, rec.frames[k++ % rec.frames.size()]);
        const auto t1 = Clock::now();
        recorder.ApplyTo(map);
        const auto t2 = Clock::now();
        step();
        const auto t3 = Clock::now();
        const engine::FrameTimes& ft = eng.lastFrameTimes();
        frame.push_back(Ms(t0, t3));
        parse.push_back(Ms(t0, t1));
        apply.push_back(Ms(t1, t2));
        update.push_back(1e3 * (ft.starts + ft.earlyUpdate + ft.update + ft.routines + ft.lateUpdate));
        sort.push_back(1e3 * ft.sort);
        vis.push_back(1e3 * ft.visibility);
        drawn.push_back(1e3 * ft.draw);
        rest.push_back(1e3 * ft.endOfFrame);
        logic.push_back(Ms(t0, t3) - 1e3 * ft.draw);
        if (static_cast<long>(k) == shotFrame + 1 && eng.renderer())
            if (const char* shot = std::getenv("FRAME_BENCH_SHOT")) eng.renderer()->SaveScreenshot(shot);
    }
    // FRAME_BENCH_SHOT=path.png keeps a picture of the last frame, to look at what was measured.
    if (const char* shot = std::getenv("FRAME_BENCH_SHOT"); shot && !shotAt && eng.renderer())
        eng.renderer()->SaveScreenshot(shot);
    st.counters["frame_ms"] = Median(frame);
    st.counters["parse_ms"] = Median(parse);
    st.counters["apply_ms"] = Median(apply);
    st.counters["update_ms"] = Median(update);
    st.counters["sort_ms"] = Median(sort);
    st.counters["vis_ms"] = Median(vis);
    st.counters["draw_ms"] = Median(drawn);
    st.counters["rest_ms"] = Median(rest);
    st.counters["logic_ms"] = Median(logic);
    auto* renderer = eng.renderer();
    st.SetLabel(what + ", " +
                (renderer ? "renderer \"" + renderer->backEndName() + "\" headless 1280x720" : "no renderer"));
}

// FRAME_BENCH_FRAMES=N: each frame benchmark measures exactly N frames in a single run, so that two builds
// profiled under callgrind run the same frames (otherwise the number and the runs follow the time each takes).
void FixedFrames(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("FRAME_BENCH_FRAMES"); n && std::atol(n) > 0) b->Iterations(std::atol(n));
}

void BM_FullWindowFrame(benchmark::State& st) {
    engine::FrameTimes::clock = &ThreadSeconds;
    const int side = static_cast<int>(st.range(0));
    const bool draw = st.range(1) != 0;
    const Recording rec = Record(side, 64);
    Client c(side, draw);
    Receive(c.state, *c.parser, rec.first);
    c.recorder->ApplyTo(*c.map);
    c.eng->Step(3);  // the objects wake and settle
    MeasureFrames(st, *c.eng, *c.recorder, *c.parser, c.state, *c.map, rec, [&] { c.eng->Step(); },
                  std::to_string(side * side) + " objects");
}
BENCHMARK(BM_FullWindowFrame)
    ->Args({64, 1})->Args({32, 0})->Args({64, 0})->Args({128, 0})
    ->Unit(benchmark::kMillisecond)
    ->Apply(FixedFrames);

// The same full window with walking players in view (dressed, holding things, given a new path whenever a
// walk ends), drawn at 1280 x 720.
void BM_FullWindowFrameWithPlayers(benchmark::State& st) {
    engine::FrameTimes::clock = &ThreadSeconds;
    const int count = static_cast<int>(st.range(0));
    const Recording rec = Record(game::WorldMap::defaultDim, 64);
    bench::PlayerCrowd crowd(count, true, 1280, 720);
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
    game::ServerMessageParser parser(*recorder, game::ServerMessageParser::Limits{});
    game::RecvState state;
    Receive(state, parser, rec.first);
    recorder->ApplyTo(*crowd.map());
    for (int i = 0; i < 3; ++i) crowd.Frame();
    MeasureFrames(st, crowd.eng(), *recorder, parser, state, *crowd.map(), rec, [&] { crowd.Frame(); },
                  "4096 objects, " + std::to_string(count) + " players (" + std::to_string(crowd.walking()) +
                      " walking at the end)");
}
BENCHMARK(BM_FullWindowFrameWithPlayers)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(FixedFrames);

// The same frame with the in-game HUD over it, as a player sees it: made from its template and initialised
// with the viewer, past its waiting panel, the self player's food and heat meters filled, a notice in the
// popup and the compass.
void BM_FullWindowFrameWithHud(benchmark::State& st) {
    engine::FrameTimes::clock = &ThreadSeconds;
    const int count = static_cast<int>(st.range(0));
    const Recording rec = Record(game::WorldMap::defaultDim, 64);
    bench::PlayerCrowd crowd(count, true, 1280, 720);
    game::FrameCounter::Reset();
    game::RegisterHudTemplates();
    auto* canvas = crowd.eng().scenes().Instantiate("GameUICanvas");
    auto* hud = canvas ? canvas->GetComponent<game::GameUIController>() : nullptr;
    if (!hud) {
        st.SkipWithError("the HUD template is missing");
        return;
    }
    hud->Initialize("Bench server", crowd.viewer(), false, false, false, false, nullptr, [] {});
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
    game::ServerMessageParser parser(*recorder, game::ServerMessageParser::Limits{});
    game::RecvState state;
    Receive(state, parser, rec.first);
    recorder->ApplyTo(*crowd.map());
    crowd.Frame();
    game::FrameCounter::Tick();  // the first frame mark: the waiting panel goes
    if (auto* self = crowd.players()->selfPlayer()) {
        game::PlayerFoodUpdate food;
        food.foodStore = 7;
        food.foodCapacity = 14;
        food.lastAteId = 31;
        food.responsibleId = self->playerId();
        self->Execute(food);
        hud->meters().RefreshTemperatureMeter(0.6f);
    }
    hud->notices().NotificationReceived("A storm is coming to the east.", "en", 100000, 100000);
    for (int i = 0; i < 5; ++i) crowd.Frame();
    MeasureFrames(st, crowd.eng(), *recorder, parser, state, *crowd.map(), rec, [&] { crowd.Frame(); },
                  "4096 objects, " + std::to_string(count) + " players, the HUD");
}
BENCHMARK(BM_FullWindowFrameWithHud)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(FixedFrames);

// The window's chunk through the receive reader and the parser against inflating its payload alone.
void BM_FullWindowChunkParse(benchmark::State& st) {
    engine::FrameTimes::clock = &ThreadSeconds;
    engine::SetConsoleLevel(engine::LogLevel::Error);
    const Recording rec = Record(64, 0);
    game::BasicServerMessageProcessor sink;
    game::ServerMessageParser parser(sink, game::ServerMessageParser::Limits{});
    game::RecvState state;
    std::vector<double> road, inflate;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        Receive(state, parser, rec.first);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(engine::ZlibInflate(rec.chunkPayload));
        const auto t2 = Clock::now();
        road.push_back(Ms(t0, t1));
        inflate.push_back(Ms(t1, t2));
    }
    const double r = Median(road), i = Median(inflate);
    st.counters["parse_ms"] = r;
    st.counters["inflate_ms"] = i;
    st.counters["ratio_to_inflate"] = i > 0 ? r / i : 0;
}
BENCHMARK(BM_FullWindowChunkParse)->Unit(benchmark::kMillisecond);

}  // namespace
