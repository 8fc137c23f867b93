/*
 * Redraws the row of food boxes from the numbers given to Display(), with no memory but what the
 * boxes themselves show.
 */
#include "players/hud/HungerBoxesController.h"

#include <string>

namespace game {

namespace {

void SetSprite(engine::ui::Image& img, const std::vector<engine::Sprite>& sprites, size_t i) {
    // A list shorter than the row leaves the box's image as it is.
    if (i < sprites.size()) img.sprite = sprites[i];
}

}  // namespace

void HungerBoxesController::Display(int foodStore, int foodCapacity, int yumBonusStore) {
    for (size_t i = 0; i < boxSlots.size(); ++i) {
        auto* box = boxSlots[i].get();
        if (!box) continue;
        auto& go = box->gameObject();
        if (int(i) < foodCapacity) {
            if (!go.activeSelf()) go.SetActive(true);
            // With 3 food and a capacity of 5, boxes 0 to 2 are filled and boxes 3 and 4 half
            // erased.
            SetSprite(*box, int(i) < foodStore ? filledBoxSprites : semiErasedBoxSprites, i);
        } else if (go.activeSelf()) {
            // After a drop in capacity from 5 to 4, box 4 is still active and ends here; a hidden
            // box stays hidden.
            SetSprite(*box, fullErasedBoxSprites, i);
        }
    }
    if (auto* t = yumBonusText.get()) {
        if (yumBonusStore >= 1) {
            t->gameObject().SetActive(true);
            t->text = "+" + std::to_string(yumBonusStore);
        } else {
            t->gameObject().SetActive(false);
        }
    }
}

void HungerBoxesController::Reset() {
    for (auto& b : boxSlots)
        if (auto* box = b.get()) box->gameObject().SetActive(false);
    if (auto* t = yumBonusText.get()) t->gameObject().SetActive(false);
}

}  // namespace game
