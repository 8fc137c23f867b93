#pragma once
// Two small notices: the logo panel of the start scene's credits, and the healthy-gaming notice, which shows
// its portrait or its landscape layout as the screen is turned.
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace game {

class LogoSceneryController : public engine::Component {
public:
    static constexpr const char* kSceneryTemplate = "SplashPrefabs/LogoSceneryPrefab";
    engine::Ref<engine::ui::Text> title, description;
    // Puts the scenery template (when there is one) under the panel and sets the title.
    void Start() override;
};

class HealthyGamingDeclarationUIController : public engine::Component {
public:
    engine::Ref<engine::GameObject> portraitGO, landscapeGO;
    void Awake() override { ShowLayout(); }
    void Update() override { ShowLayout(); }
    static bool isScreenLandScape();

private:
    void ShowLayout();
};

}  // namespace game
