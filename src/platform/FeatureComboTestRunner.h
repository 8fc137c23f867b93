#pragma once
// A harness for the perk panel's scene: its controls show the panel and rebuild it. Does nothing at start.
#include "engine/Object.h"
#include "platform/FeatureUIController.h"

namespace game {

class FeatureComboTestRunner : public engine::Component {
public:
    engine::Ref<FeatureUIController> featureUI;

    void ShowFeatureMenu() {
        if (auto* p = featureUI.get()) p->Show();
    }
    void Reload() {
        if (auto* p = featureUI.get()) p->RebuildFeatureMenu();
    }
};

}  // namespace game
