#pragma once
// The sequence of gesture demos in the scene "gestureDemo". StartDemoSequence remembers where to go after the
// last demo, sets the camera size level to 0 for the sequence and loads the scene; each load of the scene shows
// one demo, replaying its recording into the scene's own world map and players; the end of a demo loads the
// scene again for the next one, and the end of the last restores the camera size level and loads the scene
// the caller named. The lobby and the settings screen enter it only while the old-tutorial setting is on.
#include <memory>
#include <string>
#include <vector>

#include "net/BasicServerMessageProcessor.h"
#include "engine/Scene.h"

namespace game {

class BaseDemoImpl;
class HighlightController;
class MessagePlaybackDevice;
class ServerMessageParser;
class WorldMap;
class WorldViewer;

class DemoController : public BasicServerMessageProcessor {
public:
    static constexpr const char* kSceneName = "gestureDemo";

    ~DemoController() override;

    static void StartDemoSequence(const std::string& nextSceneName);
    // Ends the current demo: the next one, or the end of the sequence after the last.
    static void GoToNextDemo();

    static const std::vector<std::string>& names() { return s_names; }
    static int index() { return s_index; }
    static int savedCameraLevel() { return s_camLevel; }
    static const std::string& nextSceneName() { return s_nextSceneName; }

    void Start() override;
    void Update() override;

    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override;
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override;
    void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) override;
    void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) override;
    void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) override;
    void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) override;
    void RecvFrameComplete() override;

    BaseDemoImpl* demo() const;
    WorldMap* map() const;
    MessagePlaybackDevice* device() const;

private:
    void Quit();

    static inline int s_index = 0;
    static inline const std::vector<std::string> s_names = {
        "PickupObjectDemo", "DropObjectDemo",  "EatFoodDemo",     "CraftObjectDemo",
        "GeneralUseDemo",   "UseBasketDemo",   "WearClothesDemo", "UseBackpackDemo"};
    static inline int s_camLevel = 0;
    static inline std::string s_nextSceneName;

    engine::Ref<WorldMap> m_map;
    std::unique_ptr<ServerMessageParser> m_parser;
    engine::Ref<MessagePlaybackDevice> m_device;
    engine::Ref<BaseDemoImpl> m_demo;
};

// The scene "gestureDemo": the world, the player registry, the interaction layer and the controller; and the
// eight demo templates with their overlay (registered on first use).
void BuildGestureDemoScene(engine::Scene& scene);
void RegisterGestureDemoTemplates();

}  // namespace game
