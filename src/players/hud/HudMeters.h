#pragma once
// The HUD's meters of the watched player: the food boxes and the hunger slip, the temperature meter, the look of
// a dying player (the bloody spots, the stained paper) and the extra-food items of the perks.
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

class GameUIController;
class HungerBoxesController;
class HungerSlipController;
class InGameExtraBenefitItemController;
class TemperatureMeterController;
enum class DyingReason;

class HudMeters {
public:
    explicit HudMeters(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    engine::Ref<HungerBoxesController> hungerBoxesController;
    engine::Ref<HungerSlipController> hungerSlipController;
    engine::Ref<TemperatureMeterController> temperatureMeterController;
    engine::Ref<engine::GameObject> bloodySpots;
    engine::Ref<engine::ui::Image> topPaperBackgroundImage;
    std::optional<engine::Sprite> normalPaperBackground, stainedPaperBackground;
    std::string inGameExtraBenefitItemTemplate;
    engine::Ref<engine::GameObject> extraBenefitItemRoot;

    // ---- the HUD's hooks
    void Awake();
    void Initialize();
    // Hears the self player's food, heat and dying.
    void Listen();
    void OnDestroy() { m_subs.Clear(); }
    // Forgets the session (the extra-food items are removed with what was made on demand).
    void Reset() {
        m_subs.Clear();
        m_extraItems.clear();
    }
    // Another player is watched: no wounds, empty boxes.
    void ObservedTargetChanged();

    void OnSelfFoodChanged(int foodStore, int foodCapacity, int changeDelta, const std::string* foodDesc,
                           int yumBonusStore);
    void RefreshTemperatureMeter(float heat);
    void OnSelfPlayerIsDying(bool dying, DyingReason reason);
    void ExtraBenefitsChanged();
    const std::vector<engine::Ref<InGameExtraBenefitItemController>>& extraItems() const { return m_extraItems; }

private:
    GameUIController& m_hud;
    std::vector<engine::Ref<InGameExtraBenefitItemController>> m_extraItems;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
