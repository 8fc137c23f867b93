// Fuzzes what the game does with the game server's bytes: a whole session scene (the object catalogue of our
// data set, the world map and its viewer, the players, the session itself) connected through a socket whose
// receives hand over the input, in pieces of varying sizes, until it is used up and the server closes. The
// first byte sets the piece sizes.
//
// The scene is made once: between inputs the session is reset (its controller and in-game interface go at
// once, the handlers it added, the players, the creatures and the map are emptied) and a new controller starts
// the next session on a new socket in one frame, so that an input costs its own messages and not the
// catalogue, the pools and the scene. The pieces do not wait for frames: each is handed over and taken in by
// the pre-update event, where the game pumps its connection and drains the record streams; one whole frame
// after the last lets the world, the players and the interface take in what came. The end screens are not
// registered: a session that ends stays in the scene until its reset. The seeds (tools/fuzz/receive_seeds.py)
// hold every kind of record followed by frame marks, and fuzz/receive.dict the stream's words.
//
//   bash scripts/fuzz.sh [seconds] receive
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "net/RecvState.h"
#include "session/GameController.h"
#include "session/GameScene.h"
#include "session/ProcessWideState.h"
#include "engine/net/Socket.h"
#include "lobby/GameServerManager.h"
#include "players/GestureController.h"
#include "players/InteractionManager.h"
#include "players/ObserverGestureController.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "support/FuzzHarness.h"
#include "world/ControlledObjectController.h"
#include "world/HighlightController.h"
#include "world/WorldMap.h"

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
        // The server list refreshes from a closed local port, never from the default heads.
        for (const char* head : {"HeadServer1", "HeadServer2"}) eng.prefs().SetOverride(head, "https://127.0.0.1:9/");
        game::ResetProcessWideState();
        game::GameServerManager::CreateIfNotExist();
        game::GameServerManager::singleton()->publicServer =
            std::make_shared<game::GameServerInfo>(game::GameServerInfo::ForAddress("127.0.0.1", 8005));
        eng.scenes().LoadSceneNow("game");
        eng.Step();
    }
    engine::Engine& eng;
    std::shared_ptr<FuzzSockets> sockets;
};

template <typename T>
void DestroyComponentOf(engine::GameObject& holder) {
    if (auto* c = holder.GetComponent<T>()) engine::GameObject::DestroyComponent(c);
}

// Everything the last session left goes; a new controller starts the next one and connects, in one frame.
void ResetSession(Session& session) {
    auto& eng = session.eng;
    if (auto* controller = game::GameController::singleton()) {
        if (auto* hud = eng.FindObjectOfType<game::GameUIController>(true))
            engine::GameObject::DestroyImmediate(hud->gameObjectPtr());
        engine::GameObject::DestroyImmediate(controller->gameObjectPtr());
    }
    if (auto* interaction = game::InteractionManager::singleton()) {
        auto& holder = interaction->gameObject();
        DestroyComponentOf<game::HighlightController>(holder);
        DestroyComponentOf<game::GestureController>(holder);
        DestroyComponentOf<game::ObserverGestureController>(holder);
    }
    if (auto* players = game::PlayerManager::singleton()) players->Reset();
    if (auto* creatures = game::ControlledObjectManager::singleton())
        for (const auto& holder : creatures->gameObject().children()) engine::GameObject::Destroy(holder.get());
    if (auto* map = eng.FindObjectOfType<game::WorldMap>(true)) {
        std::shared_ptr<game::DeferrableChange<game::WorldMap>> pending;
        while (map->TryDequeuePendingCommit(pending)) {
        }
        game::MapOriginUpdate origin;
        map->Execute(origin);
        map->Reset();
    }
    game::FrameCounter::Reset();
    session.sockets->last.reset();
    engine::GameObject::Create("GameController")->AddComponent<game::GameController>();
    eng.Step();  // the new session starts and connects
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session* session = new Session();
    static bool fresh = true;
    auto& eng = session->eng;
    if (size == 0) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    ++data;
    --size;
    if (!fresh) ResetSession(*session);
    fresh = false;

    // Each piece is taken in by the pre-update event until the input is used up and the server has closed, or
    // the session has ended the connection; then one whole frame.
    auto* pump = game::PreUpdateManager::singleton();
    size_t offset = 0;
    for (int piece = 0; piece < 4096; ++piece) {
        auto socket = session->sockets->last;
        if (!socket || !socket->armed()) break;
        if (offset < size) {
            seed = seed * 1103515245u + 12345u;
            const size_t n = 1 + (seed >> 16) % game::RecvState::kBufferSize;
            offset += socket->Deliver(data + offset, std::min(n, size - offset));
        } else {
            socket->Deliver(nullptr, 0);
        }
        pump->preUpdateEvent().Raise();
    }
    pump->preUpdateEvent().Raise();
    eng.Step();
    return 0;
}
