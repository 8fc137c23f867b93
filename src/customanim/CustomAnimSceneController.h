#pragma once
// The clip editor's scene "customAnimator": a sample character (a person of a random kind, without a player,
// free to be posed, aged 20) on a small piece of ground, the puppet that mirrors its pose onto it, sized for the
// screen, the file list and the editing panel, set up one frame apart. Leaving the scene gives the screen its
// stored orientation back.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Scene;
}

namespace game {

class CustomAnimEditingUIController;
class ObjectController;
class WorldMap;

class CustomAnimSceneController : public engine::Component {
public:
    static constexpr const char* kSceneName = "customAnimator";
    // The person kinds the character is chosen from.
    static const std::vector<int> kPersonIds;

    // ---- authored: the templates of what the scene does not hold yet
    std::string uiControllerPrefab = "CustomAnimEditor";
    std::string ragdollPrefab = "CustomAnimRagdoll";
    std::string selectorPrefab = "CustomAnimFileList";
    // The scene's own canvas, where the panel is made (never a canvas that outlives the scene).
    engine::Ref<engine::GameObject> uiRoot;

    void Start() override;
    void OnDestroy() override;

    ObjectController* character() const { return m_playerObject.get(); }
    CustomAnimEditingUIController* editor() const { return m_uiController.get(); }
    bool ready() const { return m_ready; }

    // The puppet's scale for a screen: taller screens get a larger puppet (1.4 to 1.8).
    static float PuppetScale(float width, float height);

private:
    engine::Routine StartUp();
    // A person of a random kind of the list (the next kinds in the list when the catalogue lacks one).
    ObjectController* MakeCharacter();

    engine::Ref<WorldMap> m_map;
    engine::Ref<ObjectController> m_playerObject;
    engine::Ref<CustomAnimEditingUIController> m_uiController;
    bool m_ready = false;
};

// Builds the editor's scene: camera, catalogue, map, canvas and the scene controller.
void BuildCustomAnimatorScene(engine::Scene& scene);

}  // namespace game
