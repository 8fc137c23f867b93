// Fuzzes the road of every server byte: the receive reader's framing over receives of varying sizes, then
// the message parser over every completed message, into a processor that does nothing.
//
//   bash scripts/fuzz.sh [seconds]
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "core/net/BasicServerMessageProcessor.h"
#include "core/net/RecvState.h"
#include "core/net/ServerMessageParser.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

struct Harness {
    Harness() : engine(engine::EngineConfig::Test()) { engine::SilenceConsole(); }
    engine::Engine engine;
    game::BasicServerMessageProcessor processor;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness();
    constexpr int kCap = 1 << 20;
    game::ServerMessageParser parser(harness->processor, game::ServerMessageParser::Limits{kCap, 4});
    // The first byte sets the receive sizes (1 to 1024 bytes, varying), the rest is the stream.
    if (size == 0) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    ++data;
    --size;
    auto state = std::make_unique<game::RecvState>(kCap);
    size_t offset = 0;
    while (offset < size) {
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % game::RecvState::kBufferSize;
        if (n > size - offset) n = size - offset;
        try {
            state->completed.clear();
            state->Consume(data + offset, n);
        } catch (const std::exception&) {
            // A malformed stream ends the connection: start over as a new one.
            state = std::make_unique<game::RecvState>(kCap);
        }
        offset += n;
        for (const auto& message : state->completed) {
            std::string text = message;
            for (auto& c : text)
                if (static_cast<unsigned char>(c) > 127) c = '?';
            try {
                parser.Parse(nullptr, text, message);
            } catch (const std::exception&) {
                // Logged and dropped by the pump.
            }
        }
    }
    return 0;
}
