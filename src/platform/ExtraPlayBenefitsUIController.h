#pragma once
// The panel that earns extra food for the next game, one item per watched rewarded video (an onion, a carrot,
// a banana, in that slot order). The items wait in GlobalSettingsManager.extraPlayBenefitItems; the game eats
// them when the player starves and the HUD shows them. No control of the lobby opens this panel.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class ExtraPlayBenefitsUIController : public engine::Component {
public:
    enum EItem { None = 0, Onion = 808, Carrot = 402, Banana = 2143 };
    static constexpr int kSlots = 3;

    engine::Ref<engine::ui::Text> titleText, descriptionText, buttonDescriptionText;
    engine::Ref<engine::ui::Button> playAdsButton, proceedButton;
    engine::Ref<engine::GameObject> iconRoot;  // one slot button per child, in child order

    // Shows the panel; its proceed button calls `proceed` and then hides the panel.
    void Show(std::function<void()> proceed);
    bool ShowAllowed();
    // The first index whose entry is 0, or the list's length; 0 for no list.
    static int FindIndexForNextZero(const std::vector<int>* list);
    // 808, 402, 2143 for the slots 0, 1, 2; 0 for any other index.
    static int MapIndexToItem(int index);
    void RefreshStateFromGlobalSettings();
    void SetIconButtons(const std::vector<int>& list);
    void SetPlayAdsButtonForNextItem(const std::vector<int>& list);
    void SetPlayAdsButtonStateAndText(int itemId);
    void OnPlayAdsClicked();
    void OnAdsPlayedSuccessfully();
    void Clear();

    const std::vector<engine::ui::Button*> iconButtons() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine WaitForVideo();
    std::vector<engine::Ref<engine::ui::Button>> m_iconButtons;
    std::shared_ptr<engine::RoutineState> m_polling;
    engine::Subscription m_play;
};

}  // namespace game
