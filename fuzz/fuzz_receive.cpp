// Fuzzes what the game does with the game server's bytes: a whole session scene (the object catalogue of our
// data set, the world map and its viewer, the players, the session itself) connected through a socket whose
// receives hand over the input, in pieces of varying sizes, until it is used up and the server closes. The
// first byte sets the piece sizes.
//
//   bash scripts/fuzz.sh [seconds] receive
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "session/GameScene.h"
#include "session/ProcessWideState.h"
#include "net/RecvState.h"
#include "engine/net/Socket.h"
#include "lobby/GameServerManager.h"
#include "support/FuzzHarness.h"

namespace {

// Connects at once, sends into nothing, and keeps the one receive the connection arms for the harness.
class FuzzSocket : public engine::ITcpSocket {
public:
    void AsyncConnect(const engine::Endpoint&, Done done) override { done(nullptr); }
    void AsyncReceive(uint8_t* buffer, size_t maxBytes, Received done) override {
        m_buffer = buffer;
        m_max = maxBytes;
        m_received = std::move(done);
    }
    void AsyncSend(std::vector<uint8_t>, Done done) override { done(nullptr); }
    void Shutdown() override {}
    void Close() override { m_received = nullptr; }

    bool armed() const { return static_cast<bool>(m_received); }
    // Completes the armed receive with up to n bytes (none: the server closed).
    size_t Deliver(const uint8_t* data, size_t n) {
        if (n > m_max) n = m_max;
        if (n) std::memcpy(m_buffer, data, n);
        auto done = std::move(m_received);
        m_received = nullptr;
        done(nullptr, n);
        return n;
    }

private:
    uint8_t* m_buffer = nullptr;
    size_t m_max = 0;
    Received m_received;
};

class FuzzSockets : public engine::ISocketFactory {
public:
    std::vector<engine::Endpoint> Resolve(const std::string&, int port) override { return {{"127.0.0.1", port, false}}; }
    std::shared_ptr<engine::ITcpSocket> CreateTcpSocket(bool) override {
        last = std::make_shared<FuzzSocket>();
        return last;
    }
    std::shared_ptr<FuzzSocket> last;
};

struct Session {
    Session() : eng(fuzzing::SharedEngine()), sockets(std::make_shared<FuzzSockets>()) {
        eng.SetService<engine::ISocketFactory>(sockets);
        eng.scenes().Register("game", game::BuildGameScene);
        for (const char* end : {"death", "rejected"}) eng.scenes().Register(end, [](engine::Scene&) {});
    }
    engine::Engine& eng;
    std::shared_ptr<FuzzSockets> sockets;
};

bool InGame(engine::Engine& eng) {
    auto* scene = eng.scenes().activeScene();
    return scene && scene->name() == "game" && eng.scenes().pendingLoad().empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session* session = new Session();
    auto& eng = session->eng;
    if (size == 0) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    ++data;
    --size;

    game::ResetProcessWideState();
    game::GameServerManager::CreateIfNotExist();
    game::GameServerManager::singleton()->publicServer =
        std::make_shared<game::GameServerInfo>(game::GameServerInfo::ForAddress("127.0.0.1", 8005));
    session->sockets->last.reset();
    eng.scenes().LoadSceneNow("game");
    eng.Step();

    // The session reads what has arrived once a frame; a frame or two more once it is all in lets the world
    // take in the last of it.
    size_t offset = 0;
    bool closed = false;
    for (int frame = 0; frame < 4096 && InGame(eng); ++frame) {
        auto socket = session->sockets->last;
        if (socket && socket->armed()) {
            if (offset < size) {
                seed = seed * 1103515245u + 12345u;
                const size_t n = 1 + (seed >> 16) % game::RecvState::kBufferSize;
                offset += socket->Deliver(data + offset, std::min(n, size - offset));
            } else if (!closed) {
                socket->Deliver(nullptr, 0);
                closed = true;
            }
        } else if (closed || !socket) {
            eng.Step(2);
            break;
        }
        eng.Step();
    }
    // Back to an empty scene: the session and the world it built are torn down.
    fuzzing::LoadEmptyScene("between runs");
    eng.Step();
    return 0;
}
