/*
 * Listen subscribes to the self player's food, heat and dying events, and the handlers pass the
 * values on to the widgets, each of which may be absent. Extra-benefit items take another path:
 * ExtraBenefitsChanged compares the global settings with the items made so far. An observer gets
 * the hunger boxes but neither the slip nor the line about food eaten.
 */
#include "players/hud/HudMeters.h"

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/ui/Templates.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/HungerSlipController.h"
#include "players/hud/InGameExtraBenefitItemController.h"
#include "players/hud/TemperatureMeterController.h"
#include "world/ObjectManager.h"

namespace game {

void HudMeters::Awake() { Show(bloodySpots, false); }

void HudMeters::Initialize() {
    if (auto* paper = topPaperBackgroundImage.get(); paper && normalPaperBackground) paper->sprite = normalPaperBackground;
}

void HudMeters::Listen() {
    auto* players = PlayerManager::singleton();
    if (!players) return;
    // The event does not carry the yum bonus, so it is read from the self player at that moment,
    // with 0 when there is none.
    m_subs += players->selfFoodChangeEvent.Subscribe([this](int store, int capacity, int delta, const std::string* desc) {
        auto* registry = PlayerManager::singleton();
        auto* self = registry ? registry->selfPlayer() : nullptr;
        OnSelfFoodChanged(store, capacity, delta, desc, self ? self->yumBonusStore() : 0);
    });
    m_subs += players->selfHeatChangeEvent.Subscribe([this](float heat) { RefreshTemperatureMeter(heat); });
    m_subs += players->selfDyingEvent.Subscribe([this](bool dying, DyingReason r) { OnSelfPlayerIsDying(dying, r); });
}

void HudMeters::ObservedTargetChanged() {
    Show(bloodySpots, false);
    if (auto* boxes = hungerBoxesController.get()) boxes->Reset();
}

void HudMeters::OnSelfFoodChanged(int foodStore, int foodCapacity, int changeDelta, const std::string* foodDesc,
                                  int yumBonusStore) {
    if (auto* boxes = hungerBoxesController.get()) boxes->Display(foodStore, foodCapacity, yumBonusStore);
    if (m_hud.mode().observer) return;
    if (auto* slip = hungerSlipController.get()) slip->Display(foodStore, foodCapacity, changeDelta);
    // Only a gain writes a line. A null description stands for breast milk, so a gain of 3 without
    // one reads "Ate Breast Milk, +3 food." in English.
    if (changeDelta > 0) {
        const std::string food = foodDesc ? Tr::objects(ObjectManager::TrimComments(*foodDesc)) : Tr::ui("Breast Milk");
        m_hud.objectInfo().SetDescription(CultureManager::Format(Tr::ui("Ate {0:food name}, +{1:number} food."),
                                                                 {food, std::to_string(changeDelta)}));
    }
}

void HudMeters::RefreshTemperatureMeter(float heat) {
    if (auto* meter = temperatureMeterController.get()) meter->Display(heat);
}

void HudMeters::OnSelfPlayerIsDying(bool dying, DyingReason reason) {
    // The flag outranks the reason: when dying is false, any reason is treated as None and the
    // normal look returns.
    if (!dying) reason = DyingReason::None;
    // A look that is not set leaves the paper as it is.
    auto paper = [this](const std::optional<engine::Sprite>& look) {
        if (auto* img = topPaperBackgroundImage.get(); img && look) img->sprite = look;
    };
    switch (reason) {
        case DyingReason::None:
        case DyingReason::Snowball:
            Show(bloodySpots, false);
            paper(normalPaperBackground);
            break;
        // A wound changes only the spots and sickness only the paper, so one after the other shows
        // both until the first case clears them.
        case DyingReason::Wound: Show(bloodySpots, true); break;
        case DyingReason::Sickness: paper(stainedPaperBackground); break;
        default: break;
    }
}

// Items are matched to the settings by index. With {5, 7} and nothing made yet, two items are
// created; a later {5, 0} reuses both and starts the consume animation on the second.
void HudMeters::ExtraBenefitsChanged() {
    const auto& items = GlobalSettingsManager::instance().extraPlayBenefitItems;
    for (size_t i = 0; i < items.size(); ++i) {
        InGameExtraBenefitItemController* item = nullptr;
        if (i == m_extraItems.size()) {
            auto* root = extraBenefitItemRoot.get();
            auto* o = root ? engine::ui::InstantiateUnder(inGameExtraBenefitItemTemplate, root) : nullptr;
            item = o ? o->GetComponent<InGameExtraBenefitItemController>() : nullptr;
            // Stopping here instead of skipping keeps the indices aligned: a later item must not
            // take this one's place, and the next call tries again from this index.
            if (!item) return;
            m_extraItems.emplace_back(item);
            // An item that cannot be set up stays in the list, inactive, to hold its index; the
            // activeSelf test below then passes over it.
            if (!item->InitWithItemId(items[i])) item->gameObject().SetActive(false);
        } else {
            item = m_extraItems[i].get();
        }
        if (item && items[i] == 0 && item->gameObject().activeSelf()) item->StartConsumeAnimation();
    }
}

}  // namespace game
