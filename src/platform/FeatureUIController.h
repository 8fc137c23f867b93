#pragma once
// The lobby's perk panel: one row per timed perk of the game configuration that is always visible, has time
// left or is inside its inactive window, then one row per perk held for good. Closing only hides the panel; the
// rows are rebuilt on every change of the clock guard's verdict, after a life-score reward and by the harness.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace game {

struct FeatureConfigs;
class SingleFeatureRowController;

class FeatureUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Button> CloseButton;
    engine::Ref<engine::GameObject> SingleFeatureRoot;
    std::string singleRowPrefab;  // the row template

    void Show();
    void ConfigureFeatures();
    void RebuildFeatureMenu();
    void OnFeatureLegalTimeChanged(bool legal);
    void AddSingleFeatures(const FeatureConfigs& features);
    void OnWatchedAd(SingleFeatureRowController& row);

    void Awake() override;
    void Start() override;

private:
    void Subscribe();
    engine::Subscription m_close, m_legalTime;
};

}  // namespace game
