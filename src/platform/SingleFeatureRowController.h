#pragma once
// One row of the perk panel: the perk's title and description, a gauge of its time left against its cap (or,
// once it ran out, of the 30-day inactive window), the time left as text, and a button that plays a rewarded
// video and then adds the perk's minutes. A perk held for good is shown as owned, without a button. The row
// redraws itself every frame while it is enabled and initialised, and removes itself when neither its time nor
// its inactive window is left (unless the perk is always visible).
#include <cstdint>
#include <functional>
#include <optional>

#include "core/FeatureConfigs.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class SingleFeatureRowController : public engine::Component {
public:
    static constexpr int64_t kInactiveWindow = 30LL * 86'400'000;  // milliseconds
    static constexpr int kInactiveGaugeMinutes = 43200;

    engine::Ref<engine::ui::Text> headerText, descriptionText, gaugeText, buttonText;
    engine::Ref<engine::ui::Image> gaugeImage;
    engine::Ref<engine::GameObject> frameObject;
    engine::Ref<engine::ui::Button> watchAdButton;
    std::optional<engine::Sprite> fullGaugeImage, normalGaugeImage, inactiveGaugeImage, gaugeBackground,
        inactiveGaugeBackground;

    // A perk on offer: expiry and end of its inactive window (ms since 1970 UTC), and the callback after a video.
    void Init(const FeatureConfigs::ComFeature& feature, int64_t expireTime, int64_t inactiveExpireTime,
              std::function<void(SingleFeatureRowController&)> adWatchCB);
    // A perk held for good.
    void Init(int id, int64_t expireTime, int gaugeCap, bool permanent, const FeatureConfigs::ComFeature* feature);
    void SetText();
    // Stores both times and redraws the row.
    void Refresh(int64_t expireTime, int64_t inactiveExpireTime);
    // The minutes the next video adds: the perk's minutes, or what is left up to the cap.
    int getTimeToAdd() const;
    void OnWatchAdClicked();
    // Moves the rectangle's right edge `right` units inward (the horizontal part of its upper-right offset).
    static void SetRectTransformRight(engine::ui::RectTransform& rect, float right);

    const std::optional<FeatureConfigs::ComFeature>& feature() const { return m_feature; }
    bool openForSale() const { return m_feature && m_feature->mins != -1; }
    int id() const { return m_id; }
    int64_t expireTime() const { return m_expireTime; }
    int64_t inactiveExpireTime() const { return m_inactiveExpireTime; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine RedrawEveryFrame();
    void Redraw();
    int MinutesLeft() const;

    std::optional<FeatureConfigs::ComFeature> m_feature;
    std::function<void(SingleFeatureRowController&)> m_adWatchCB;
    int m_id = -1;
    int m_gaugeCap = 0;
    int64_t m_expireTime = 0;
    int64_t m_inactiveExpireTime = 0;
    bool m_permanent = false;
    std::shared_ptr<engine::RoutineState> m_redraw;
};

}  // namespace game
