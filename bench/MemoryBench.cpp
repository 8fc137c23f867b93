// Memory beside time: the heap (counted by the process's malloc, MemoryProbe.h) and the resident size.
//
//   BM_MapObjectBytes            bytes of heap per map object: a 64 x 64 window chunk through the receive road
//                                into the map (3 frames to settle), against the same window with one object of
//                                each kind; peak_kb_per_object is the peak while the window is made
//   BM_PlayerBytes               bytes of heap per player: 100 dressed players holding things added to a window
//                                with 101 alike (3 frames), the peak while they are made; first_bytes_per_player
//                                is the first 100, with the textures and sized copies that players share
//   BM_FullWindowMemory/100      the drawn 64 x 64 window with 100 walking players (the frame benchmark's load,
//                                1280 x 720): heap in use and its peak, resident size and its peak, and the
//                                frame's median time; run it alone (the resident figures are the process's)
//   BM_LongSessionMemory         the same load for five minutes of frames at 60 a second (18000 frames): heap and
//                                resident size at the start and the end, and the growth scaled to an hour
//
// The benchmarks run once each (the setup is the measurement); time is the benchmark thread's processor time.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "MemoryProbe.h"
#include "PlayerCrowd.h"
#include "WindowStream.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "engine/Engine.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"

namespace {

double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A map fed through the receive road.
struct Road {
    bench::Recorder* recorder = engine::GameObject::Create("Recorder")->AddComponent<bench::Recorder>();
    game::ServerMessageParser parser{*recorder, game::ServerMessageParser::Limits{}};
    game::RecvState state;
    void Play(const std::string& bytes, game::WorldMap& map) {
        bench::Receive(state, parser, bytes);
        recorder->ApplyTo(map);
    }
};

void BM_MapObjectBytes(benchmark::State& st) {
    const bool draw = st.range(0) != 0;
    for (auto _ : st) {
        auto eng = bench::MakeBenchEngine(draw, 1280, 720);
        auto world = game::BuildWorldScene();
        eng->Step();
        Road road;
        // One object of each kind first: the templates, sprites and pools that every later one shares.
        road.Play(bench::Record(64, 0, 8).first, *world.map);
        eng->Step(3);
        const bench::HeapCount heap;
        const size_t before = heap.inUse();
        road.Play(bench::Record(64, 0).first, *world.map);
        eng->Step(3);
        const double objects = 64 * 64 - 8;
        st.counters["bytes_per_object"] = static_cast<double>(heap.inUse() - before) / objects;
        st.counters["peak_bytes_per_object"] = static_cast<double>(heap.peak() - before) / objects;
        st.counters["heap_mb"] = bench::Mb(heap.inUse());
    }
    st.SetLabel(draw ? "4088 objects, headless renderer" : "4088 objects, no renderer");
}
BENCHMARK(BM_MapObjectBytes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayerBytes(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    for (auto _ : st) {
        bench::PlayerCrowd crowd(1, true, 1280, 720);
        for (int i = 0; i < 3; ++i) crowd.Frame();
        const bench::HeapCount heap;
        const size_t start = heap.inUse();
        // The first crowd also pays for what every later player shares: the textures of the person kinds,
        // clothes and held things, and the renderer's copies of them at the sizes drawn.
        crowd.AddPlayers(count);
        for (int i = 0; i < 3; ++i) crowd.Frame();
        const size_t before = heap.inUse();
        crowd.AddPlayers(count);
        for (int i = 0; i < 3; ++i) crowd.Frame();
        st.counters["bytes_per_player"] = static_cast<double>(heap.inUse() - before) / count;
        st.counters["peak_bytes_per_player"] = static_cast<double>(heap.peak() - before) / count;
        st.counters["first_bytes_per_player"] = static_cast<double>(before - start) / count;
    }
    st.SetLabel(std::to_string(count) + " players beside as many alike, dressed and holding things");
}
BENCHMARK(BM_PlayerBytes)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The frame benchmark's load, measured from before anything of it is made.
struct FullWindow {
    explicit FullWindow(int players, bool tileChanges = true) : crowd(players, true, 1280, 720) {
        road.Play(bench::Record(game::WorldMap::defaultDim, 0).first, *crowd.map());
        rec = bench::Record(game::WorldMap::defaultDim, 64);
        if (!tileChanges) rec.frames.assign(1, "FM\n#");
    }
    // One frame of the stream: four tile changes and a frame mark through the road, then the engine frame.
    void Frame() {
        road.Play(rec.frames[k++ % rec.frames.size()], *crowd.map());
        crowd.Frame();
    }
    bench::PlayerCrowd crowd;
    Road road;
    bench::Recording rec;
    size_t k = 0;
};

void BM_FullWindowMemory(benchmark::State& st) {
    const int players = static_cast<int>(st.range(0));
    const bool peakReset = bench::ResetPeakResident();
    const size_t residentBefore = bench::ResidentBytes();
    const bench::HeapCount heap;
    const size_t heapBefore = heap.inUse();
    FullWindow w(players);
    std::vector<double> frames;
    for (auto _ : st) {
        const double t0 = ThreadMs();
        w.Frame();
        frames.push_back(ThreadMs() - t0);
    }
    st.counters["frame_ms"] = Median(frames);
    st.counters["heap_mb"] = bench::Mb(heap.inUse());
    st.counters["heap_peak_mb"] = bench::Mb(heap.peak());
    st.counters["heap_made_mb"] = bench::Mb(heap.inUse() - heapBefore);
    st.counters["rss_mb"] = bench::Mb(bench::ResidentBytes());
    st.counters["rss_peak_mb"] = bench::Mb(bench::PeakResidentBytes());
    st.counters["rss_before_mb"] = bench::Mb(residentBefore);
    st.SetLabel("4096 objects, " + std::to_string(players) + " players, drawn 1280x720" +
                (peakReset ? "" : " (peak resident since the process began)"));
}
BENCHMARK(BM_FullWindowMemory)->Arg(100)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_LongSessionMemory(benchmark::State& st) {
    const int frames = static_cast<int>(st.range(0));
    const int players = static_cast<int>(st.range(1));
    const bool tileChanges = st.range(2) != 0;
    FullWindow w(players, tileChanges);
    for (int i = 0; i < 600; ++i) w.Frame();  // settled: the pools hold what the changes recycle
    const bench::HeapCount heap;
    const size_t heap0 = heap.inUse(), rss0 = bench::ResidentBytes();
    for (auto _ : st)
        for (int i = 0; i < frames; ++i) w.Frame();
    const double perHour = 216000.0 / frames;
    st.counters["heap_start_mb"] = bench::Mb(heap0);
    st.counters["heap_end_mb"] = bench::Mb(heap.inUse());
    st.counters["heap_growth_kb_per_hour"] = (static_cast<double>(heap.inUse()) - static_cast<double>(heap0)) / 1024.0 * perHour;
    st.counters["rss_start_mb"] = bench::Mb(rss0);
    st.counters["rss_end_mb"] = bench::Mb(bench::ResidentBytes());
    st.counters["rss_growth_kb_per_hour"] =
        (static_cast<double>(bench::ResidentBytes()) - static_cast<double>(rss0)) / 1024.0 * perHour;
    st.SetLabel(std::to_string(frames) + " frames of 4096 objects and " + std::to_string(players) +
                " walking players" + (tileChanges ? ", four tile changes a frame" : ""));
}
BENCHMARK(BM_LongSessionMemory)->Args({18000, 100, 1})->Args({3000, 0, 1})->Args({18000, 0, 1})->Args({3000, 100, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
