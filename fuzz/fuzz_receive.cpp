// Fuzzes what the game does with the game server's bytes: a whole session scene (the object catalogue of our
// data set, the world map and its viewer, the players, the session itself) connected through a socket whose
// receives hand over the input, in pieces of varying sizes, until it is used up and the server closes. The
// first byte sets the piece sizes.
//
// The scene is made once, and with it the in-game interface (made ahead of the scene's session, kept for a
// reset). Each input starts a session (a new controller connects on a new socket, started without a frame, and
// takes over the interface) and ends it before it returns (its controller goes at once, with the handlers it
// added; the interface is reset to its state as built; the players, the creatures and the map are emptied, the
// viewer's ground goes back to its pool, the sounds stop), so that an input costs its own messages and not the
// catalogue, the pools, the interface and the scene, what it leaves allocated is its own for the leak check,
// and two checks after it find anything of it still active in the scene or left in the interface (its
// fingerprint, compared by its key: objects, flags, texts, poses, the rooms' state and the listeners of the
// events it hears). The pieces do not wait for frames: each is handed
// over and taken in by the pre-update event, where the game pumps its connection and drains the record streams;
// one whole frame after the last lets the world, the players and the interface take in what came. The end
// screens are not registered: a session that ends stays in the scene until the input is done. The seeds
// (tools/fuzz/receive_seeds.py) hold every kind of record followed by frame marks, and fuzz/receive.dict the
// stream's words.
//
//   bash scripts/fuzz.sh [seconds] receive
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "core/services/LocalRecordsManager.h"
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
#include "players/hud/HudTemplates.h"
#include "support/FuzzHarness.h"
#include "world/ControlledObjectController.h"
#include "world/HighlightController.h"
#include "world/SoundDelegationManager.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace {

// Where the catalogue's instances wait for their first use: inside the render index's grid, far from every map
// and player the seeds hold.
constexpr engine::Vec3 kParked{-1.0e8f, -1.0e8f, 0};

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

// Everything of the scene that is active, counted: objects and their components. Pooled objects wait inactive.
struct SceneCount {
    size_t objects = 0, components = 0;
    bool operator==(const SceneCount&) const = default;
};

// An object and everything active below it, if it is active: a root of a scene, or (below) an active object.
// The roots made on first use and kept, the pool's root (what waits in it is inactive) and the overlay roots,
// are not counted; what they hold counts.
void CountActive(const engine::GameObject& o, SceneCount& n, bool root = true) {
    if (root) {
        if (!o.activeSelf()) return;
        // Their names told by the first letter before the whole name is compared (a compare is hooked by the
        // fuzzer, for every root every input).
        const std::string& name = o.name();
        if (!name.empty() && (name[0] == 'R' || name[0] == 'O') &&
            (name == "RootForPooledObjects" || name.rfind("Overlay ", 0) == 0)) {
            for (const auto& child : o.children())
                if (child->activeSelf()) CountActive(*child, n, false);
            return;
        }
    }
    ++n.objects;
    n.components += o.components().size();
    for (const auto& child : o.children())
        if (child->activeSelf()) CountActive(*child, n, false);
}

template <typename T>
void DestroyComponentOf(engine::GameObject& holder) {
    if (auto* c = holder.GetComponent<T>()) engine::GameObject::DestroyComponent(c);
}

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
        // The interface is made ahead of the scene's session and kept for a reset; the session takes it over.
        if (!eng.scenes().HasTemplate("GameUICanvas")) game::RegisterHudTemplates();
        auto* canvas = eng.scenes().Instantiate("GameUICanvas");
        if (auto* hud = canvas ? canvas->GetComponent<game::GameUIController>() : nullptr) hud->KeepForReset();
        eng.Step();
        pump = game::PreUpdateManager::singleton();
        players = game::PlayerManager::singleton();
        creatures = game::ControlledObjectManager::singleton();
        interaction = game::InteractionManager::singleton();
        map = eng.FindObjectOfType<game::WorldMap>(true);
        viewer = eng.FindObjectOfType<game::WorldViewer>(true);
        if (!pump || !players || !creatures || !interaction || !map || !viewer) {
            std::fprintf(stderr, "fuzz_receive: the game scene lacks its managers\n");
            std::abort();
        }
        WarmCatalogue();
        // The scene's own session goes, like every later one; what stays is the scene a session starts in.
        cameraHome = viewer->gameObject().position();
        End();
        empty = Count();
        auto* hud = Hud();
        if (!hud || !hud->idle()) {
            std::fprintf(stderr, "fuzz_receive: the scene's session left no interface to keep\n");
            std::abort();
        }
        hudAsBuilt = hud->Fingerprint();
        hudKeyAsBuilt = hud->FingerprintKeyOf();
    }

    // The catalogue met in full before the first input: every id up to the last original one looked up (a
    // kind's template, or the absence of one, is kept for the run) and one instance of each kind, used stage
    // and variant made and put back in its pool. Otherwise each input that meets a kind first keeps what it
    // loaded, and libFuzzer, seeing more allocations than frees, runs it a second time to look for a leak.
    // Each instance is put back from far out of any view: a renderer that is off keeps its last place in the
    // render index (an input that takes it from the pool places it again), and a look-up walks every renderer
    // placed in the cells it covers before it asks which are on, so the catalogue made at the origin would be
    // walked by every frame that looks there, the camera's home.
    void WarmCatalogue() {
        auto* objects = game::ObjectManager::singleton();
        if (!objects || !objects->EnsureLoaded()) {
            std::fprintf(stderr, "fuzz_receive: the game scene has no object catalogue\n");
            std::abort();
        }
        const auto& info = *objects->factoryInfo();
        const int lastId = std::max(objects->usedObjectIds().empty() ? 0 : objects->usedObjectIds().back(),
                                    objects->variantObjIds().empty() ? 0 : objects->variantObjIds().back());
        for (int id = 1; id <= std::max(lastId, info.originalMaxId); ++id) {
            if (id > info.originalMaxId && id <= info.dummyIdBeforeStart()) continue;
            if (id <= info.originalMaxId && !objects->GetTemplate(id)) continue;
            if (auto* object = objects->CreateNewObject(id, map)) {
                object->gameObject().SetPosition(kParked);
                objects->RecycleObject(object);
            }
        }
        eng.Step();
    }

    // Each root of the scenes an input's objects can be in: the game's and the persistent one, in the order of
    // the engine's loaded scenes, walked where they lie (a list of the scenes made for each look would be an
    // allocation, and its stack stored, every time). Stops when f returns true.
    template <typename F>
    bool AnyRoot(F&& f) const {
        auto& scenes = eng.scenes();
        const engine::Scene* const loaded[] = {scenes.activeScene(), &scenes.persistentScene()};
        for (const engine::Scene* scene : loaded)
            if (scene)
                for (const auto& root : scene->roots())
                    if (f(*root)) return true;
        return false;
    }

    // The interface is a root of the scene (a walk of every component costs more than the input): the one
    // found last while it is still a root of the scene it was found in, else the first found on the roots.
    game::GameUIController* Hud() const {
        if (auto* kept = hudFound.get(); kept && !kept->destroyed()) {
            const engine::GameObject& o = kept->gameObject();
            if (!o.parent() && !o.pendingDestroy() && o.scene() == hudScene) return kept;
        }
        game::GameUIController* hud = nullptr;
        AnyRoot([&](engine::GameObject& root) { return (hud = root.GetComponent<game::GameUIController>()) != nullptr; });
        hudFound = engine::Ref<game::GameUIController>(hud);
        hudScene = hud ? hud->gameObject().scene() : nullptr;
        return hud;
    }

    // What is active under a root of the scene, counted. The root that carries the kept interface is not
    // walked: the check of its fingerprint after each input compares every object below it, each object's
    // components and whether it is on with the interface as built, which is more than the count.
    void CountRoot(const engine::GameObject& root, const engine::GameObject* hudRoot, SceneCount& n) const {
        if (&root != hudRoot) CountActive(root, n);
    }

    SceneCount Count() const {
        SceneCount n;
        const auto* hud = Hud();
        const engine::GameObject* hudRoot = hud ? &hud->gameObject() : nullptr;
        AnyRoot([&](const engine::GameObject& root) {
            CountRoot(root, hudRoot, n);
            return false;
        });
        return n;
    }

    // A new controller starts the next session and connects: its start (and the starts of what it adds) without
    // a frame, as nothing of the session can run before its first bytes but the deadline's watch and the
    // interface's first look, which the frame after the last piece runs alike.
    void Begin() {
        engine::GameObject::Create("GameController")->AddComponent<game::GameController>();
        eng.RunPendingStarts();
    }

    // Everything the session made goes at once: the controller with its in-game interface and the handlers it
    // added, the players, the creatures, the map's objects and pending changes.
    void End() {
        if (auto* controller = game::GameController::singleton()) {
            // The interface stays, reset to its state as built, for the next session to take over.
            if (auto* hud = Hud()) hud->ResetForNextSession();
            engine::GameObject::DestroyImmediate(controller->gameObjectPtr());
        }
        auto& holder = interaction->gameObject();
        DestroyComponentOf<game::HighlightController>(holder);
        DestroyComponentOf<game::GestureController>(holder);
        DestroyComponentOf<game::ObserverGestureController>(holder);
        players->Reset();
        // The creatures through their registry, so that their display objects go back to the pool.
        std::vector<int> ids;
        for (const auto& child : creatures->gameObject().children())
            if (auto* creature = child->GetComponent<game::ControlledObjectController>()) ids.push_back(creature->Id);
        for (int id : ids) creatures->DestroyControlledObject(id);
        while (!creatures->gameObject().children().empty())
            engine::GameObject::DestroyImmediate(creatures->gameObject().children().back().get());
        std::shared_ptr<game::DeferrableChange<game::WorldMap>> pending;
        while (map->TryDequeuePendingCommit(pending)) {
        }
        pending.reset();
        game::MapOriginUpdate origin;
        map->Execute(origin);
        map->Reset();
        game::FrameCounter::Reset();
        // The device's record of played lives goes with the session: kept, each input whose self player has
        // another id than the last one recorded would add a life and store the whole list again, so the list
        // would grow over the run, such an input costing more than the last and keeping what it added.
        eng.prefs().DeleteKey(game::LocalRecordsManager::kPlayedLifeKeysTag);
        game::LocalRecordsManager::ResetInstance();
        sockets->last.reset();
        // The ground goes back to its pool with the map it showed, so that an input keeps no tile of it.
        viewer->ReturnGround();
        // The sounds of the input stop: a voice still sounding at its end would be kept, one more each time.
        if (auto* sounds = game::SoundDelegationManager::singleton()) sounds->StopSounds();
        viewer->SetTrackTarget(nullptr, false);
        viewer->gameObject().SetPosition(cameraHome);
        eng.RunDeferredDestroys();  // what waits for the end of a frame to be destroyed goes, without a frame
    }

    engine::Engine& eng;
    std::shared_ptr<FuzzSockets> sockets;
    game::PreUpdateManager* pump = nullptr;
    game::PlayerManager* players = nullptr;
    game::ControlledObjectManager* creatures = nullptr;
    game::InteractionManager* interaction = nullptr;
    game::WorldMap* map = nullptr;
    game::WorldViewer* viewer = nullptr;
    engine::Vec3 cameraHome{};
    mutable engine::Ref<game::GameUIController> hudFound;
    mutable const engine::Scene* hudScene = nullptr;
    SceneCount empty;
    // The kept interface as its first reset left it (a reset interface is as a new one: HudResetTest): its
    // fingerprint, and the fingerprint's key, which each input's is compared with (the text only when the keys
    // differ).
    std::string hudAsBuilt;
    game::FingerprintKey::Value hudKeyAsBuilt;
};

// The first line where two fingerprints differ.
void ReportDifference(const std::string& want, const std::string& got) {
    size_t a = 0, b = 0;
    while (a < want.size() || b < got.size()) {
        const size_t ea = std::min(want.find('\n', a), want.size()), eb = std::min(got.find('\n', b), got.size());
        if (want.compare(a, ea - a, got, b, eb - b) != 0) {
            std::fprintf(stderr, "  as built: %s\n  now:      %s\n", want.substr(a, ea - a).c_str(), got.substr(b, eb - b).c_str());
            return;
        }
        a = ea + 1;
        b = eb + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session* session = new Session();
    if (size == 0) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    ++data;
    --size;
    session->Begin();

    // Each piece is taken in by the pre-update event until the input is used up and the server has closed, or
    // the session has ended the connection; then one whole frame.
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
        session->pump->preUpdateEvent().Raise();
    }
    session->pump->preUpdateEvent().Raise();
    session->eng.Step();

    // The input's session ends within the input, so that what it made and did not free is the input's own
    // (the leak check's business) and the next input meets the scene as the first one did.
    session->End();
    if (const SceneCount now = session->Count(); !(now == session->empty)) {
        std::fprintf(stderr, "fuzz_receive: the reset left %zu active objects with %zu components (an empty scene has %zu with %zu)\n",
                     now.objects, now.components, session->empty.objects, session->empty.components);
        const auto* hud = session->Hud();
        session->AnyRoot([&](const engine::GameObject& root) {
            SceneCount n;
            session->CountRoot(root, hud ? &hud->gameObject() : nullptr, n);
            if (n.objects) std::fprintf(stderr, "  %s: %zu objects, %zu components\n", root.name().c_str(), n.objects, n.components);
            return false;
        });
        std::abort();
    }
    auto* hud = session->Hud();
    if (!hud || !(hud->FingerprintKeyOf() == session->hudKeyAsBuilt)) {
        if (const std::string now = hud ? hud->Fingerprint() : std::string(); now != session->hudAsBuilt) {
            std::fprintf(stderr, "fuzz_receive: the reset left the interface unlike its state as built\n");
            ReportDifference(session->hudAsBuilt, now);
            std::abort();
        }
    }
    return 0;
}
