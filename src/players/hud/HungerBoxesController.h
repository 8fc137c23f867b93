#pragma once
// The row of food boxes: one box per unit of the food capacity, filled up to the food store and half erased
// beyond it; a box that belonged to a larger capacity stays, fully erased, until the row is reset. A text shows
// the bonus count.
#include <vector>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class HungerBoxesController : public engine::Component {
public:
    std::vector<engine::Ref<engine::ui::Image>> boxSlots;
    std::vector<engine::Sprite> emptyBoxSprites, filledBoxSprites, semiErasedBoxSprites, fullErasedBoxSprites;
    engine::Ref<engine::ui::Text> yumBonusText;

    void Start() override { Reset(); }
    void Display(int foodStore, int foodCapacity, int yumBonusStore);
    // Hides every box and the bonus.
    void Reset();
};

}  // namespace game
