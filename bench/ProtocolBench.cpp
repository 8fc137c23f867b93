// Throughput of the receive reader plus the message parser over a recorded stream of map chunks, player and
// tile updates and frame marks, beside plain zlib inflation of the same "MC" payloads. The ratio counter says
// how many times longer the whole road takes than inflating the chunks alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "net/BasicServerMessageProcessor.h"
#include "net/RecvState.h"
#include "net/ServerMessageParser.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Zlib.h"

namespace {

struct Recording {
    std::string stream;                 // framed as the server sends it
    std::vector<std::string> payloads;  // the zlib payloads of the map chunks
};

const Recording& Stream() {
    static const Recording rec = [] {
        Recording r;
        std::mt19937 rng(7);
        auto framedHash = [&](const std::string& t) { r.stream += t + "#"; };
        for (int frame = 0; frame < 40; ++frame) {
            std::string cells;
            for (int i = 0; i < 32 * 32; ++i) {
                if (i) cells += ' ';
                cells += std::to_string(rng() % 6) + ":" + std::to_string(rng() % 4 == 0 ? 898 : 0) + ":" +
                         std::to_string(rng() % 3 == 0 ? rng() % 2000 : 0);
            }
            std::string payload = engine::ZlibDeflate(cells);
            r.payloads.push_back(payload);
            const std::string mc = "MC\n32 32 " + std::to_string(frame * 32) + " 0\n#" + payload;
            r.stream += "$" + std::to_string(mc.size()) + "#" + mc;
            std::string pu = "PU";
            for (int p = 0; p < 8; ++p)
                pu += "\n" + std::to_string(100 + p) +
                      " 19 0 0 0 0 33,44:45 0 0 0 0 0 0.5 1 0 7 8 12.5 60 3.25 1,2;0;3;0;0;0;0 0 0 -1";
            framedHash(pu + "\n");
            framedHash("MX\n1 2 3 0 -1 0 0 0\n4 5 6 7,8 8 2 9 10 1 1 2.5\n");
            framedHash("PM\n101 2 3 1.5 1 0 1 0 1 1\n");
            framedHash("FM\n");
        }
        return r;
    }();
    return rec;
}

struct Quiet {
    Quiet() { engine::SilenceConsole(); }
};

// One pass: receives of 1024 bytes through the reader, every completed message through the parser as the
// connection hands it on.
void ReadAndParse(game::ServerMessageParser& parser, const std::string& stream) {
    game::RecvState state;
    const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
    for (size_t off = 0; off < stream.size(); off += game::RecvState::kBufferSize) {
        const size_t n = std::min<size_t>(game::RecvState::kBufferSize, stream.size() - off);
        state.Consume(data + off, n);
        state.Deliver([&](const std::string& text, const std::string& bytes) { parser.Parse(nullptr, text, bytes); });
    }
}

void InflateAll(const std::vector<std::string>& payloads) {
    for (const auto& p : payloads) benchmark::DoNotOptimize(engine::ZlibInflate(p));
}

double SecondsPerPass(const std::function<void()>& fn) {
    const int passes = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / passes;
}

void BM_ReceiveAndParse(benchmark::State& state) {
    static Quiet quiet;
    game::BasicServerMessageProcessor processor;
    game::ServerMessageParser parser(processor, game::ServerMessageParser::Limits{});
    const auto& rec = Stream();
    for (auto _ : state) ReadAndParse(parser, rec.stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rec.stream.size()));
    // Measured beside the loop: the same pass against inflating the chunks alone.
    const double road = SecondsPerPass([&] { ReadAndParse(parser, rec.stream); });
    const double inflate = SecondsPerPass([&] { InflateAll(rec.payloads); });
    state.counters["ratio_to_inflate"] = road / inflate;
}
BENCHMARK(BM_ReceiveAndParse)->Unit(benchmark::kMillisecond);

void BM_InflateChunksOnly(benchmark::State& state) {
    const auto& rec = Stream();
    size_t bytes = 0;
    for (const auto& p : rec.payloads) bytes += p.size();
    for (auto _ : state) InflateAll(rec.payloads);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_InflateChunksOnly)->Unit(benchmark::kMillisecond);

}  // namespace
